// Joint snaps by sequential impulses: each iteration takes back the snap's
// impulse of the substep so far, computes a fresh total and applies it.
#include "engine/instances/KvJointInstance.h"

#include <algorithm>
#include <cmath>

#include "engine/containers/KvGlobals.h"
#include "engine/containers/KvMemory.h"
#include "engine/instances/KvMass.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvEpsilon.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvRigid.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

using Platform::Mat4;
using Platform::Vec3;
using Platform::Vec4;

namespace {

constexpr uint32_t Inert = KvJoint::SnapInert; // snap state or record flag

// Length over the first three components, by the deterministic root.
float Norm3(const Vec4& _v) { return KvMath::sqrt(KvMath::dot3(_v, _v)); }

// Unit direction from the target to node A; DefaultDir for a snap without length.
Vec4 Direction(const Vec4& _d, float _r) { return _r < KvEpsilon ? KvJointInstance::DefaultDir : _d * KvMath::rcp(_r); }

// The total impulse of a range snap [min, max] along `_n`: it acts only when the
// relative velocity `_vn` would carry node A past a limit within the substep.
Vec4 RangeImpulse(const Vec4& _n, float _vn, float _r, float _min, float _max, float _k, float _idT) {
    // Each bracket is the speed by which the snap would overshoot a limit at the end of the
    // substep. With min <= max, at most one of the two terms is nonzero. For max 1, min 0, `_r`
    // 0.9 and `_idT` 10, a `_vn` of 3 gives 3 - 1 = 2, so lambda is 2 * `_k`. A `_vn` of 0.5 gives
    // -0.5, which clamps to zero, and the node may use up its slack freely.
    const float lambda =
        std::max(_k * (_vn + (_r - _max) * _idT), 0.0f) + std::min(_k * (_vn + (_r - _min) * _idT), 0.0f);
    return _n * lambda;
}

// Runs `_solve(i)` for each snap of `_state` that still acts.
template <typename Solve>
void ForActingSnaps(const KvJointInstance::Snaps& _state, const KvJoint::Snaps& _record, Solve&& _solve) {
    const int32_t n = _state.Count(_record);
    for (int32_t i = 0; i < n; ++i) {
        // Either side can rest a snap: the record for its instances alike, or this instance once
        // the snap broke. A snap that breaks is skipped by the later iterations, so its last
        // clamped impulse stays in the velocities and in `impulse`, where WearSnaps still reads
        // it.
        if ((_state.flags[i] | _record.flags[i]) & Inert) continue;
        _solve(i);
    }
}

} // namespace

// Gives the instance its own flags and its own copy of the strengths, so breaks and wear stay out
// of the record that other instances share. `impulse` is not sized here; Prepare does that.
void KvJointInstance::Snaps::Init(const KvJoint::Snaps& _record) {
    flags.Resize(_record.Count());
    for (int32_t i = 0; i < flags.Length; ++i) flags[i] = 0;
    fatigue.CopyFrom(_record.strength);
}

void KvJointInstance::Snaps::Prepare(const KvJoint::Snaps& _record) {
    impulse.Resize(_record.Count());
    // The solve begins each snap by taking its stored impulse back out of the velocities. A value
    // left from the last substep would remove a push that this substep never applied.
    for (int32_t i = 0; i < impulse.Length; ++i) impulse[i] = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

int32_t KvJointInstance::Snaps::Count(const KvJoint::Snaps& _record) const {
    return std::min(std::min(_record.Count(), flags.Length), std::min(impulse.Length, fatigue.Length));
}

void KvJointInstance::Snaps::Dispose() {
    flags.Dispose();
    impulse.Dispose();
    fatigue.Dispose();
}

KvJointInstance* KvJointInstance::Spawn(KvJoint* _joint, KvWorld* _world, uint32_t _objectID, uint32_t _baseID) {
    KvJointInstance* instance = KvMemory::New<KvJointInstance>();
    instance->joint = _joint;
    instance->world = _world;
    instance->objectID = _objectID;
    // A base named now and gone later breaks the joint; a handle that names
    // nothing from the start is the world.
    instance->baseID = _world->objects.Exists(_baseID) ? _baseID : KvNone;
    // Copied, because Broken is later set on the instance alone and must not mark the shared
    // record.
    instance->flags = _joint->flags;
    instance->psnaps.Init(_joint->psnaps);
    instance->nsnaps.Init(_joint->nsnaps);
    instance->esnaps.Init(_joint->esnaps);
    KvRecordRetain(_joint);
    return instance;
}

// Accepts null. The snap arrays are disposed while the instance can still be reached, and the
// release pairs with the retain in Spawn.
void KvJointInstance::Destroy(KvJointInstance* _instance) {
    if (!_instance) return;
    _instance->psnaps.Dispose();
    _instance->nsnaps.Dispose();
    _instance->esnaps.Dispose();
    KvRecordRelease(KvGlobals::Get()->joints, _instance->joint);
    KvMemory::Delete(_instance);
}

void KvJointInstance::Prepare() {
    psnaps.Prepare(joint->psnaps);
    nsnaps.Prepare(joint->nsnaps);
    esnaps.Prepare(joint->esnaps);
    prepared = 1;
}

// Point snaps run first and need no soft body on the base; node and edge snaps do. The groups work
// on the same node velocities, so each sees what the one before it left. A snap may set Broken on
// the way, but the flag is read only on entry: the remaining groups of this call still run, and
// the next call returns at once.
void KvJointInstance::Solve(float _dT) {
    if (flags & Broken) return;
    if (baseID != KvNone && !world->objects.Exists(baseID)) {
        flags |= Broken;
        return;
    }
    if (!prepared) Prepare();
    KvTrussInstance* a = GetTruss();
    if (!a) return;
    SolvePSnaps(*a, _dT);
    if (!HasBase()) return;
    SolveNSnaps(*a, *GetBase(), _dT);
    SolveESnaps(*a, *GetBase(), _dT);
}

void KvJointInstance::Solved(float _dT) {
    // Impulses left from an earlier substep are no load of this one.
    if (prepared) {
        WearSnaps(psnaps, joint->psnaps, _dT);
        WearSnaps(nsnaps, joint->nsnaps, _dT);
        WearSnaps(esnaps, joint->esnaps, _dT);
    }
    prepared = 0;
}

// The pool's Get picks the slot without comparing the handle, so a stale trussID would yield
// whatever the slot holds now; hence the Exists check. The object is fetched without one and must
// be live.
KvTrussInstance* KvJointInstance::GetTruss() {
    const uint32_t trussID = world->objects.Get(objectID).trussID;
    return world->trusses.Exists(trussID) ? world->trusses.Get(trussID).instance : nullptr;
}

// Valid only after HasBase has returned true, since neither handle is checked here.
KvTrussInstance* KvJointInstance::GetBase() { return world->trusses.Get(world->objects.Get(baseID).trussID).instance; }

bool KvJointInstance::HasBase() const {
    return world->objects.Exists(baseID) && world->trusses.Exists(world->objects.Get(baseID).trussID);
}

Mat4 KvJointInstance::ObjectTransformOrIdentity(uint32_t _objectID) {
    if (world->objects.Exists(_objectID)) return world->ObjectTransform(_objectID);
    // For a joint to the world this makes the record's `pointB` count as world coordinates.
    return Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

Vec4 KvJointInstance::Fatigue(Snaps& _state, const KvJoint::Snaps& _record, int32_t _i, const Vec4& _j, float _dT) {
    const uint32_t f = _state.flags[_i] | _record.flags[_i];
    // The limit is an impulse: twice the remaining strength times the substep. With 100 N left and
    // `_dT` 0.01 it is 2 N s, so an impulse of length 3 (9 > 4) breaks the snap and one of length
    // 1.5 (2.25) passes unchanged. A fully worn snap has limit 0 and gives way under load, while a
    // zero impulse leaves even that one whole.
    const float limit = _state.fatigue[_i] * _dT * 2.0f;
    const float jj = KvMath::dot3(_j, _j);
    if (!(jj > limit * limit)) return _j;
    _state.flags[_i] = f | Inert;
    if (f & KvJoint::SnapBreaksJoint) flags |= Broken;
    // Scales the impulse to about the limit, as the root is an estimate. The breaking snap still
    // delivers this much in its last iteration.
    return _j * KvMath::rsqrt_est(jj) * limit;
}

void KvJointInstance::WearSnaps(Snaps& _state, const KvJoint::Snaps& _record, float _dT) {
    const int32_t n = std::min(std::min(_state.impulse.Length, _record.Count()), _state.fatigue.Length);
    for (int32_t i = 0; i < n; ++i) {
        const float load = KvMath::sqrt(KvMath::dot3(_state.impulse[i], _state.impulse[i])) / _dT;
        const float left = _state.fatigue[i];
        // Only the load above the remaining strength wears it, by the excess. Under a steady 130 N
        // a strength of 100 drops to 70, then to 10, then to 0, so wear speeds up as the snap
        // weakens. A load at or below the strength costs nothing.
        _state.fatigue[i] = std::max(left - std::max(load - left, 0.0f), 0.0f);
    }
}

// Point snaps towards a point fixed in the base's frame (the world's without a base).
void KvJointInstance::SolvePSnaps(KvTrussInstance& _a, float _dT) {
    // A rigid on the base is handled separately because it can take or report the reaction.
    // Otherwise the base only supplies a transform, and the impulse acts on node A alone.
    if (world->objects.Exists(baseID)) {
        const uint32_t rigidID = world->objects.Get(baseID).rigidID;
        if (world->rigids.Exists(rigidID)) {
            SolvePSnapsRigid(_a, world->rigids.Get(rigidID).instance, _dT);
            return;
        }
    }
    const KvJoint::Snaps& rec = joint->psnaps;
    const Mat4 m = ObjectTransformOrIdentity(baseID);
    const Vec4 origin = _a.GetTransform().c3;
    const float idT = KvMath::rcp(_dT);
    ForActingSnaps(psnaps, rec, [&](int32_t i) {
        const uint32_t node = rec.nodeA[i];
        const float mA = _a.truss->nodeIMass[node] * _a.imassScale;
        Vec4& v = _a.velocity[node];
        const Vec4 old = psnaps.impulse[i];
        // Restores the velocity node A would have without this snap, so the impulse computed below
        // is a fresh total and not an addition to `old`.
        v = v + old * mA;

        const Vec4 d = (origin + _a.position[node]) - KvMath::mul(m, rec.pointB[i]);
        const float r = Norm3(d);
        const float lo = rec.limits[2 * i], hi = rec.limits[2 * i + 1];
        Vec4 j{0.0f, 0.0f, 0.0f, 0.0f};
        if (hi <= 0.0f) {
            // A lock closes the whole gap within one substep. With a gap of 0.02, `_dT` 0.01 and a
            // speed of 1 along it, `u` is 2 + 1 = 3, and subtracting it leaves -2, which covers
            // 0.02 in 0.01. Without a break, the inverse mass cancels out of the result.
            const Vec4 u = d * idT + v;
            if (Norm3(u) > KvEpsilon) j = u * KvMath::rcp(mA);
        } else {
            const Vec4 dir = Direction(d, r);
            j = RangeImpulse(dir, KvMath::dot3(v, dir), r, lo, hi, KvMath::rcp(mA), idT);
        }
        j = Fatigue(psnaps, rec, i, j, _dT);
        // Stored after the clamp, so that the next iteration takes back what was really applied.
        psnaps.impulse[i] = j;
        v = v - j * mA;
    });
}

// Point snaps on a rigid base: a two-way body takes the impulse, the others
// store the reaction for their caller outside the engine.
void KvJointInstance::SolvePSnapsRigid(KvTrussInstance& _a, KvRigidInstance* _rigid, float _dT) {
    const KvJoint::Snaps& rec = joint->psnaps;
    const bool twoWay = _rigid->rigid->type == KvRigidTwoWay;
    const Mat4 m = world->ObjectTransform(baseID);
    const Vec4 origin = _a.GetTransform().c3;
    const float idT = KvMath::rcp(_dT);
    ForActingSnaps(psnaps, rec, [&](int32_t i) {
        const uint32_t node = rec.nodeA[i];
        const float mA = _a.truss->nodeIMass[node] * _a.imassScale;
        Vec4& v = _a.velocity[node];
        const Vec4 old = psnaps.impulse[i];
        const Vec4 b = KvMath::mul(m, rec.pointB[i]);
        const Vec3 b3 = KvXyz(b);
        // The body must lose the old impulse before PointVelocity is read below; otherwise the
        // relative velocity would still contain this snap's own effect.
        if (twoWay) _rigid->ApplyImpulse(b3, -KvXyz(old));
        v = v + old * mA;

        const Vec4 d = (origin + _a.position[node]) - b;
        const float r = Norm3(d);
        const Vec4 vr = v - KvDirection(_rigid->PointVelocity(b3));
        const float lo = rec.limits[2 * i], hi = rec.limits[2 * i + 1];
        // The rigid's response of this snap; none is taken for a lock at rest.
        float kr = 0.0f;
        Vec4 j{0.0f, 0.0f, 0.0f, 0.0f};
        if (hi <= 0.0f) {
            const Vec4 u = d * idT + vr;
            const float ul = Norm3(u);
            if (ul > KvEpsilon) {
                kr = _rigid->ImpulseResponse(b3, KvXyz(u * KvMath::rcp(ul)));
                // Only a two-way body yields, so only then does its response join the effective
                // mass. Other bodies count as immovable here, and `kr` is kept just for sharing
                // out the stored reaction.
                j = u * KvMath::rcp(twoWay ? mA + kr : mA);
            }
        } else {
            const Vec4 dir = Direction(d, r);
            kr = _rigid->ImpulseResponse(b3, KvXyz(dir));
            j = RangeImpulse(dir, KvMath::dot3(vr, dir), r, lo, hi, KvMath::rcp(twoWay ? mA + kr : mA), idT);
        }
        j = Fatigue(psnaps, rec, i, j, _dT);
        psnaps.impulse[i] = j;
        v = v - j * mA;
        if (twoWay) {
            _rigid->ApplyImpulse(b3, KvXyz(j));
        } else {
            // Passes on only this iteration's change, since earlier iterations have already stored
            // theirs. The factor mA / (mA + kr) reduces the impulse to what a yielding body would
            // have received: with both at 1, half of it.
            _rigid->StoreImpulse(b3, KvXyz((j - old) * mA * KvMath::rcp(mA + kr)));
        }
    });
}

// Node snaps towards a node of the base's soft body.
void KvJointInstance::SolveNSnaps(KvTrussInstance& _a, KvTrussInstance& _base, float _dT) {
    const KvJoint::Snaps& rec = joint->nsnaps;
    const Vec4 originA = _a.GetTransform().c3;
    const Vec4 originB = _base.GetTransform().c3;
    const float idT = KvMath::rcp(_dT);
    ForActingSnaps(nsnaps, rec, [&](int32_t i) {
        const uint32_t na = rec.nodeA[i], nb = rec.nodesB[i];
        const float mA = _a.truss->nodeIMass[na] * _a.imassScale;
        const float mB = _base.truss->nodeIMass[nb] * _base.imassScale;
        // One impulse acts on both nodes with opposite signs, so their relative velocity changes
        // by j * (mA + mB), and `k` inverts that.
        const float k = KvMath::rcp(mA + mB);
        const Vec4 old = nsnaps.impulse[i];
        const Vec4 vA = _a.velocity[na] + old * mA;
        // The signs mirror the write-back at the end: the impulse is subtracted from node A and
        // added to the base node, so undoing it does the reverse.
        const Vec4 vB = _base.velocity[nb] - old * mB;
        const Vec4 vr = vA - vB;

        const Vec4 d = (originA + _a.position[na]) - (originB + _base.position[nb]);
        const float r = Norm3(d);
        const float lo = rec.limits[2 * i], hi = rec.limits[2 * i + 1];
        Vec4 j;
        if (hi <= 0.0f) {
            // Leaves a relative velocity of -0.4 * d / `_dT`, which closes 40 percent of the gap
            // in a substep. A gap of 0.01 at `_dT` 0.01 gives a closing speed of 0.4.
            j = (d * 0.4f * idT + vr) * k;
        } else {
            const Vec4 dir = Direction(d, r);
            j = RangeImpulse(dir, KvMath::dot3(vr, dir), r, lo, hi, k, idT);
        }
        j = Fatigue(nsnaps, rec, i, j, _dT);
        nsnaps.impulse[i] = j;
        _a.velocity[na] = vA - j * mA;
        _base.velocity[nb] = vB + j * mB;
    });
}

// Edge snaps to the line through two base nodes, which answers as a rigid rod;
// node A slides freely along the line.
void KvJointInstance::SolveESnaps(KvTrussInstance& _a, KvTrussInstance& _base, float _dT) {
    const KvJoint::Snaps& rec = joint->esnaps;
    const Vec4 originA = _a.GetTransform().c3;
    const Vec4 originB = _base.GetTransform().c3;
    const float idT = KvMath::rcp(_dT);
    ForActingSnaps(esnaps, rec, [&](int32_t i) {
        const uint32_t na = rec.nodeA[i], n0 = rec.nodesB[2 * i], n1 = rec.nodesB[2 * i + 1];
        const Vec4 pa = originA + _a.position[na];
        const Vec4 b0 = originB + _base.position[n0];
        const Vec4 b1 = originB + _base.position[n1];
        const Vec4 e = b1 - b0;
        const float ee = KvMath::dot3(e, e);
        const float m0 = _base.truss->nodeMass[n0] * _base.massScale;
        const float m1 = _base.truss->nodeMass[n1] * _base.massScale;
        float mass, mE, inertia, iE;
        Vec3 c;
        // Turns the two base nodes into a rod with inverse mass `mE`, centre `c` and inverse
        // moment `iE`. A massless node makes the moment zero and `iE` not finite, which the next
        // check catches too.
        KvMass::Mass2(KvXyz(b0), KvXyz(b1), m0, m1, mass, mE, c, inertia, iE);
        // Coincident base nodes span no line and no rod: the snap rests this substep.
        if (!(ee > 0.0f) || !std::isfinite(iE)) return;

        // The parameter of the point on the line nearest to node A: 0 at `b0`, 1 at `b1`. It is
        // not clamped, so the line reaches beyond both nodes.
        const float t = KvMath::dot3(pa - b0, e) * KvMath::rcp(ee);
        const Vec4 p = b0 + e * t;
        const Vec4 d = pa - p;
        const float r = Norm3(d);
        const Vec3 r0 = KvXyz(b0) - c, r1 = KvXyz(b1) - c, rp = KvXyz(p) - c;
        const float mA = _a.truss->nodeIMass[na] * _a.imassScale;

        const Vec4 old = esnaps.impulse[i];
        // Rebuilds the spin that the old impulse gave the rod, to take it back with the linear
        // part. This cancels exactly only while the nodes stand where they stood when that impulse
        // was applied.
        const Vec3 wOld = KvMath::cross(rp, KvXyz(old)) * iE;
        const Vec4 vA = _a.velocity[na] + old * mA;
        const Vec4 v0 = _base.velocity[n0] - (old * mE + KvDirection(KvMath::cross(wOld, r0)));
        const Vec4 v1 = _base.velocity[n1] - (old * mE + KvDirection(KvMath::cross(wOld, r1)));
        const Vec4 vr = vA - (v0 + (v1 - v0) * t);
        // Inverse effective mass of node A against the rod at P along a unit direction.
        const auto response = [&](const Vec4& _w) {
            // Two base nodes of mass 1 at distance 2 give mE 0.5 and iE 0.5. A push across the rod
            // at one end has a lever of 1, so the rod adds 0.5 + 0.5 = 1, like that node alone; at
            // the middle it adds 0.5, like both together.
            const Vec3 q = KvMath::cross(rp, KvXyz(_w));
            return (mA + mE) + iE * KvMath::dot(q, q);
        };

        const float lo = rec.limits[2 * i], hi = rec.limits[2 * i + 1];
        Vec4 j;
        if (hi <= 0.0f) {
            const Vec4 axis = e * KvMath::rsqrt_est(ee);
            // The part of the velocity along the line is removed, which lets node A slide; `d` is
            // already perpendicular to the line.
            const Vec4 u = d * 0.4f * idT + (vr - axis * KvMath::dot3(vr, axis));
            // Nothing to correct: an infinite estimate would turn the direction NaN.
            const float uu = KvMath::dot3(u, u);
            const Vec4 w = uu > 0.0f ? u * KvMath::rsqrt_est(uu) : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
            j = u * KvMath::rcp(response(w));
        } else {
            const Vec4 dir = Direction(d, r);
            j = RangeImpulse(dir, KvMath::dot3(vr, dir), r, lo, hi, KvMath::rcp(response(dir)), idT);
        }
        j = Fatigue(esnaps, rec, i, j, _dT);
        esnaps.impulse[i] = j;

        // The rod gets the impulse as a shift of both nodes plus a spin about its centre, the same
        // two terms that were taken back above with `old`.
        const Vec3 w = KvMath::cross(rp, KvXyz(j)) * iE;
        _a.velocity[na] = vA - j * mA;
        _base.velocity[n0] = v0 + (j * mE + KvDirection(KvMath::cross(w, r0)));
        _base.velocity[n1] = v1 + (j * mE + KvDirection(KvMath::cross(w, r1)));
    });
}

} // namespace Lattix
