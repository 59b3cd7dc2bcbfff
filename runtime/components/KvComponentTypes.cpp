#include "runtime/components/KvComponentTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "runtime/components/KvRigidBody.h"
#include "runtime/components/KvSceneSettings.h"
#include "runtime/components/KvSoftBody.h"
#include "runtime/components/KvStaticBody.h"

void KvComponentTypes::Register() {
    Platform::ComponentRegistry::Register<KvSceneSettings>("KvSceneSettings");
    Platform::ComponentRegistry::Register<KvSoftBody>("KvSoftBody");
    Platform::ComponentRegistry::Register<KvRigidBody>("KvRigidBody");
    Platform::ComponentRegistry::Register<KvStaticBody>("KvStaticBody");
}
