#pragma once

#include <cstdint>

#include "engine/world/KvWorld.h"
#include "platform/base/JobSystem.h"

namespace Lattix {

struct KvTruss;
struct KvRigid;
struct KvShape;
struct KvSkin;
struct KvJoint;
struct KvMotor;

// Worlds, groups and objects: creation and destruction, attachments and the
// enabled and active lists. Arguments are trusted; the handle API checks them.
struct KvWorldOps {
    // Process-wide worker count; sizes the batches of the contact order only.
    static int32_t s_workerCount;

    static KvWorld* Create();
    static void Destroy(KvWorld* _world);

    static uint32_t CreateGroup(KvWorld* _world);
    static void DestroyGroup(KvWorld* _world, uint32_t _groupID);

    static uint32_t CreateObject(KvWorld* _world, const Platform::Mat4& _transform);
    static void DestroyObject(KvWorld* _world, uint32_t _objectID);

    static uint32_t AttachTruss(KvWorld* _world, uint32_t _objectID, KvTruss* _truss);
    static uint32_t AttachRigid(KvWorld* _world, uint32_t _objectID, KvRigid* _rigid);
    static uint32_t AttachShape(KvWorld* _world, uint32_t _objectID, KvShape* _shape);
    static uint32_t AttachSkin(KvWorld* _world, uint32_t _objectID, KvSkin* _skin);
    static uint32_t AttachJoint(KvWorld* _world, uint32_t _objectID, uint32_t _baseID, KvJoint* _joint);
    static void DetachJoint(KvWorld* _world, uint32_t _objectID, uint32_t _jointID);
    static uint32_t AttachMotor(KvWorld* _world, uint32_t _objectID, uint32_t _baseID, KvMotor* _motor);
    static void DetachMotor(KvWorld* _world, uint32_t _objectID, uint32_t _motorID);

    static void Enable(KvWorld* _world, uint32_t _objectID);
    static void Disable(KvWorld* _world, uint32_t _objectID);
    static void Activate(KvWorld* _world, uint32_t _objectID);
    static void Deactivate(KvWorld* _world, uint32_t _objectID);
    static bool IsEnabled(const KvWorld* _world, uint32_t _objectID);
    static bool IsActive(const KvWorld* _world, uint32_t _objectID);
    // Activates the inactive one of a pair where exactly one is active.
    static bool WakePair(KvWorld* _world, uint32_t _a, uint32_t _b);

    // Contact lists: `_prev` and `_next` point at the contact's fields on the object's side.
    static void Link(KvWorld* _world, uint32_t _contactID, uint32_t _objectID, uint32_t* _prev, uint32_t* _next);
    static void Unlink(KvWorld* _world, uint32_t _objectID, uint32_t _prev, uint32_t _next);
    static uint32_t& PrevOf(KvContact& _contact, uint32_t _objectID);
    static uint32_t& NextOf(KvContact& _contact, uint32_t _objectID);

    // The nearest hit of a ray (see KvRayCast::World).
    static bool RayCast(KvWorld* _world, const Platform::Vec3& _origin, const Platform::Vec3& _direction,
                        float _distance, uint32_t _skipObjectID, uint32_t& _objectID, Platform::Vec3& _point,
                        Platform::Vec3& _normal, uint32_t& _face);
    // Copies the skinned vertices of the object's skin instance, which must exist.
    static void ComputeSkinning(KvWorld* _world, uint32_t _objectID, Platform::Vec3* _positions,
                                Platform::Vec3* _normals, Platform::Vec4* _tangents, int32_t _offset, int32_t _count);

    static void Colliding(KvWorld* _world, uint32_t _layerA, uint32_t _layerB, bool _yes);
    static bool Colliding(const KvWorld* _world, uint32_t _layerA, uint32_t _layerB);

    // The step: numbered stages, one step inline or as a chain of jobs, the
    // accumulating driver, and interpolation of the live state or the snapshot.
    static void RunStage(KvWorld* _world, int32_t _stage, float _x, const Platform::Vec3& _gravity);
    static void Advance(KvWorld* _world);
    static Platform::JobHandle ScheduleAdvance(KvWorld* _world, Platform::JobHandle _after);
    static void Step(KvWorld* _world, float _elapsed);
    static void Interpolate(KvWorld* _world, float _t);
    static void InterpolateSnapshot(KvWorld* _world, float _t);
    static bool RendersSnapshot(const KvWorld* _world) { return _world->RendersSnapshot(); }
    static bool RenderActive(const KvWorld* _world, uint32_t _objectID);
};

} // namespace Lattix
