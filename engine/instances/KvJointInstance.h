#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/records/KvJoint.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec4.h"

namespace Lattix {

struct KvWorld;
struct KvTrussInstance;
struct KvRigidInstance;

// Holds one object's soft body to a base object by the snaps of a shared
// joint record, solved by sequential impulses. Loads above a snap's strength
// wear it; twice the remaining strength breaks it, and flagged snaps break the
// whole joint.
struct KvJointInstance {
    // Per-snap state of one snap group, index for index with the record's group.
    struct Snaps {
        KvArray<uint32_t> flags;         // KvJoint::SnapInert once the snap broke
        KvArray<Platform::Vec4> impulse; // total impulse of the substep, applied to node A negatively
        KvArray<float> fatigue;          // remaining strength, N

        void Init(const KvJoint::Snaps& _record);
        void Prepare(const KvJoint::Snaps& _record);
        // Snaps the solve may visit: bounded by every array it indexes.
        int32_t Count(const KvJoint::Snaps& _record) const;
        void Dispose();
    };

    static constexpr uint32_t NoCollision = 1u; // the two objects don't collide while the joint holds
    static constexpr uint32_t Broken = 2u;
    static constexpr Platform::Vec4 DefaultDir{0.0f, 1.0f, 0.0f, 0.0f}; // direction of a snap without length

    KvJoint* joint;    // shared record, not owned
    KvWorld* world;    // owning world, not owned
    uint32_t objectID; // the object whose soft body is held
    uint32_t baseID;   // the base object; KvNone for the world itself
    uint32_t flags;    // KvJoint::NoCollision from the record; Broken
    Snaps psnaps, nsnaps, esnaps;
    // 1 while the impulses belong to the running substep: a joint whose object
    // woke after the substep's preparation clears them at its first solve.
    uint32_t prepared;

    static KvJointInstance* Spawn(KvJoint* _joint, KvWorld* _world, uint32_t _objectID, uint32_t _baseID);
    static void Destroy(KvJointInstance* _instance);

    // Stage 4: clears and sizes the impulses of the substep.
    void Prepare();
    // Stage 5, once per solver iteration.
    void Solve(float _dT);
    // Stage 6: wear from the substep's impulses; ends the substep.
    void Solved(float _dT);

    KvTrussInstance* GetTruss();
    KvTrussInstance* GetBase();
    bool HasBase() const;
    Platform::Mat4 ObjectTransformOrIdentity(uint32_t _objectID);

    // Breaks snap `_i` when `_j` is above twice its remaining strength over `_dT`
    // and returns `_j` clamped to that limit.
    Platform::Vec4 Fatigue(Snaps& _state, const KvJoint::Snaps& _record, int32_t _i, const Platform::Vec4& _j,
                           float _dT);
    static void WearSnaps(Snaps& _state, const KvJoint::Snaps& _record, float _dT);

private:
    // `_a` is the joint's own soft body, `_base` the base's.
    void SolvePSnaps(KvTrussInstance& _a, float _dT);
    void SolvePSnapsRigid(KvTrussInstance& _a, KvRigidInstance* _rigid, float _dT);
    void SolveNSnaps(KvTrussInstance& _a, KvTrussInstance& _base, float _dT);
    void SolveESnaps(KvTrussInstance& _a, KvTrussInstance& _base, float _dT);
};

} // namespace Lattix
