// Spawning and destroying instances: every instance holds its shared record
// for as long as it lives, so the record outlives an API destroy while in use.
#include "engine/containers/KvGlobals.h"
#include "engine/containers/KvMemory.h"
#include "engine/instances/KvJointInstance.h"
#include "engine/instances/KvMotorInstance.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/instances/KvSkinInstance.h"
#include "engine/records/KvJoint.h"
#include "engine/records/KvMotor.h"
#include "engine/records/KvRigid.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvSkin.h"

namespace Lattix {

KvRigidInstance* KvRigidInstance::Spawn(KvRigid* _rigid, KvWorld* _world, uint32_t _objectID) {
    KvRigidInstance* instance = KvMemory::New<KvRigidInstance>();
    instance->rigid = _rigid;
    instance->world = _world;
    instance->objectID = _objectID;
    KvRecordRetain(_rigid);
    return instance;
}

void KvRigidInstance::Destroy(KvRigidInstance* _instance) {
    if (!_instance) return;
    KvRecordRelease(KvGlobals::Get()->rigids, _instance->rigid);
    KvMemory::Delete(_instance);
}

KvShapeInstance* KvShapeInstance::Spawn(KvShape* _shape, KvWorld* _world, uint32_t _objectID) {
    KvShapeInstance* instance = KvMemory::New<KvShapeInstance>();
    instance->shape = _shape;
    instance->world = _world;
    instance->objectID = _objectID;
    KvRecordRetain(_shape);
    return instance;
}

void KvShapeInstance::Destroy(KvShapeInstance* _instance) {
    if (!_instance) return;
    KvRecordRelease(KvGlobals::Get()->shapes, _instance->shape);
    KvMemory::Delete(_instance);
}

KvSkinInstance* KvSkinInstance::Spawn(KvSkin* _skin, KvWorld* _world, uint32_t _objectID) {
    KvSkinInstance* instance = KvMemory::New<KvSkinInstance>();
    instance->skin = _skin;
    instance->world = _world;
    instance->objectID = _objectID;
    KvRecordRetain(_skin);
    return instance;
}

void KvSkinInstance::Destroy(KvSkinInstance* _instance) {
    if (!_instance) return;
    KvRecordRelease(KvGlobals::Get()->skins, _instance->skin);
    KvMemory::Delete(_instance);
}

KvJointInstance* KvJointInstance::Spawn(KvJoint* _joint, KvWorld* _world, uint32_t _objectID, uint32_t _baseID) {
    KvJointInstance* instance = KvMemory::New<KvJointInstance>();
    instance->joint = _joint;
    instance->world = _world;
    instance->objectID = _objectID;
    instance->baseID = _baseID;
    KvRecordRetain(_joint);
    return instance;
}

void KvJointInstance::Destroy(KvJointInstance* _instance) {
    if (!_instance) return;
    KvRecordRelease(KvGlobals::Get()->joints, _instance->joint);
    KvMemory::Delete(_instance);
}

KvMotorInstance* KvMotorInstance::Spawn(KvMotor* _motor, KvWorld* _world, uint32_t _objectID, uint32_t _baseID) {
    KvMotorInstance* instance = KvMemory::New<KvMotorInstance>();
    instance->motor = _motor;
    instance->world = _world;
    instance->objectID = _objectID;
    instance->baseID = _baseID;
    KvRecordRetain(_motor);
    return instance;
}

void KvMotorInstance::Destroy(KvMotorInstance* _instance) {
    if (!_instance) return;
    KvRecordRelease(KvGlobals::Get()->motors, _instance->motor);
    KvMemory::Delete(_instance);
}

} // namespace Lattix
