/*
 * Ties each component class to the string that scene and template files use for it, so the strings
 * are part of the stored format.
 */
#include "runtime/components/KvComponentTypes.h"

#include "platform/scene/ComponentRegistry.h"
#include "runtime/components/KvConstraint.h"
#include "runtime/components/KvRigidBody.h"
#include "runtime/components/KvSceneSettings.h"
#include "runtime/components/KvSoftBody.h"
#include "runtime/components/KvStaticBody.h"
#include "runtime/design/KvDestroy.h"
#include "runtime/design/KvTrussDesignerComponent.h"

void KvComponentTypes::Register() {
    Platform::ComponentRegistry::Register<KvSceneSettings>("KvSceneSettings");
    Platform::ComponentRegistry::Register<KvSoftBody>("KvSoftBody");
    Platform::ComponentRegistry::Register<KvRigidBody>("KvRigidBody");
    Platform::ComponentRegistry::Register<KvStaticBody>("KvStaticBody");
    Platform::ComponentRegistry::Register<KvConstraint>("KvConstraint");
    // Here the string drops the class name's "Component" ending; files store "KvTrussDesigner", so
    // renaming the class must leave this key unchanged.
    Platform::ComponentRegistry::Register<KvTrussDesignerComponent>("KvTrussDesigner");
    Platform::ComponentRegistry::Register<KvDestroy>("KvDestroy");
}
