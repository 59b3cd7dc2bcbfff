/*
 * Keeps the state of one soft body, a truss of nodes joined by links, and advances it through a
 * time step. Nodes are held as offsets from the object's origin along world axes, so a world
 * position needs the object's translation added. Backup records the step's start, Gravity and
 * Pressure change velocities, and Integrate moves the nodes, refits the object's transform to
 * three reference nodes, lets links past their limit yield and measures rest. The previous and
 * current states then feed interpolation, either live or from the copies made by TakeSnapshot.
 */
#include "engine/instances/KvTrussInstance.h"

#include <cmath>
#include <cstring>

#include "engine/containers/KvGlobals.h"
#include "engine/instances/KvGas.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/math/KvEpsilon.h"
#include "engine/math/KvLanes.h"
#include "engine/math/KvLibm.h"
#include "engine/math/KvMath.h"
#include "engine/math/KvVec.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorld.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

using Platform::Mat3;
using Platform::Mat4;
using Platform::Quat;
using Platform::Vec3;
using Platform::Vec4;

namespace {

constexpr float OneSixth = 0.16666667f;

Mat3 Rotation(const Mat4& _m) { return Mat3{KvXyz(_m.c0), KvXyz(_m.c1), KvXyz(_m.c2)}; }

} // namespace

KvTrussInstance* KvTrussInstance::Spawn(KvTruss* _truss, KvWorld* _world, uint32_t _objectID) {
    KvTrussInstance* instance = KvMemory::New<KvTrussInstance>();
    instance->Construct(_truss, _world, _objectID);
    KvRecordRetain(_truss);
    return instance;
}

void KvTrussInstance::Destroy(KvTrussInstance* _instance) {
    if (!_instance) return;
    // Kill frees the arrays and the pooled matrix first, since it works on the instance; the truss
    // reference taken in Spawn is returned before the instance itself goes.
    _instance->Kill();
    KvRecordRelease(KvGlobals::Get()->trusses, _instance->truss);
    KvMemory::Delete(_instance);
}

void KvTrussInstance::Construct(KvTruss* _truss, KvWorld* _world, uint32_t _objectID) {
    truss = _truss;
    world = _world;
    objectID = _objectID;
    linear = Vec3{0.0f, 0.0f, 0.0f};
    angular = Vec3{0.0f, 0.0f, 0.0f};
    pressure = 0.0f;
    adiabat = 1.0f;
    flags = 0;
    massScale = 1.0f;
    imassScale = 1.0f;

    const int32_t nodes = truss->NodeCount();
    const int32_t links = truss->LinkCount();
    position.Resize(nodes);
    pposition.Resize(nodes);
    velocity.Resize(nodes);
    linkImpulse.Resize(links);
    linkPlastic.Resize(links);
    linkPairs.Resize(0); // sized and filled by the first solve
    linkGroupStamp = 0;
    linkGroupMasses = 0;

    // Has to follow the resizes and precede ReferenceFrame, which reads the node positions filled
    // in here.
    Reset();

    const Mat4 transform = GetTransform();
    // Coincident or collinear reference nodes have no frame: the body is then
    // tied to the world axes at its origin instead of to a NaN matrix.
    Mat4 reference;
    if (!ReferenceFrame(reference)) reference = Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Stores the object's transform relative to the reference frame. Integrate multiplies a fresh
    // reference frame by this matrix, so an undeformed body gets its own transform back.
    local = KvGlobals::Get()->trussLocals.Add(KvMath::mul(KvMath::inverse(reference), transform));

    sleepSpeed = 0.2f;
    sleepTime = 2.0f;
    currSpeed = 0.0f;
    currTime = 0.0f;
    // Both ends of the interpolation start at the spawn pose, so a frame drawn before the first
    // step shows no motion.
    previous = transform;
    interpolated = transform;
    renderInterpolated = transform;
    com = KvTranslation(transform);
}

void KvTrussInstance::Kill() {
    KvPool<Mat4>& locals = KvGlobals::Get()->trussLocals;
    if (locals.Exists(local)) locals.Remove(local);
    position.Dispose();
    pposition.Dispose();
    velocity.Dispose();
    linkImpulse.Dispose();
    linkPlastic.Dispose();
    renderPosition.Dispose();
    renderPPosition.Dispose();
    linkPairs.Dispose();
}

void KvTrussInstance::Reset() {
    const Mat4& transform = GetTransform();
    for (int32_t i = 0; i < position.Length; ++i) {
        const Vec4 rest = truss->nodePosition[i];
        // A zero w applies the rotation but not the translation, which leaves an offset from the
        // origin instead of a world position.
        const Vec4 p = KvMath::mul(transform, Vec4{rest.x, rest.y, rest.z, 0.0f});
        position[i] = p;
        pposition[i] = p;
        velocity[i] = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    // Plastic lengths return to zero, so links are measured against their original rest length
    // again.
    for (int32_t i = 0; i < linkPlastic.Length; ++i) linkPlastic[i] = 0.0f;
}

Mat4& KvTrussInstance::GetTransform() { return world->ObjectTransform(objectID); }

// Writes the world's own matrix through the reference. Node offsets are not touched: a new
// translation carries the nodes along, while a new rotation does not turn them.
void KvTrussInstance::SetTransform(const Mat4& _transform) { GetTransform() = _transform; }

Mat4 KvTrussInstance::ReferenceTransform() {
    Mat4 frame;
    if (ReferenceFrame(frame)) return frame;
    return Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
}

// False when the reference nodes are in range but span no triangle: their
// frame would be NaN.
bool KvTrussInstance::ReferenceFrame(Mat4& _frame) {
    const uint32_t* ref = truss->reference;
    const uint32_t count = uint32_t(position.Length);
    // Indices out of range count as success with an identity frame, so the transform Integrate
    // derives is the matrix recorded in Construct.
    if (ref[0] >= count || ref[1] >= count || ref[2] >= count) {
        _frame = Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        return true;
    }
    const Vec3 t = KvTranslation(GetTransform());
    const Vec3 p0 = KvXyz(position[ref[0]]) + t;
    const Vec3 p1 = KvXyz(position[ref[1]]) + t;
    const Vec3 p2 = KvXyz(position[ref[2]]) + t;
    const Vec3 d = p1 - p0;
    // Coincident nodes make this zero times infinity, and collinear ones do the same for the
    // normal below; KvFinite at the end turns the resulting NaN into false.
    const Vec3 x = d * (1.0f / std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z));
    const Vec3 c = KvMath::cross(p1 - p0, p2 - p0);
    const Vec3 y = c * (1.0f / std::sqrt(c.z * c.z + (c.x * c.x + c.y * c.y)));
    // For p0 = (0,0,0), p1 = (2,0,0), p2 = (0,3,0) the axes are x = (1,0,0), y = (0,0,1), the face
    // normal, and z = (0,-1,0).
    const Vec3 z = KvMath::cross(x, y);
    const Vec3 centre = ((p0 + p1) + p2) * 0.33333334f;
    _frame = Mat4{KvDirection(x), KvDirection(y), KvDirection(z), Vec4{centre.x, centre.y, centre.z, 1.0f}};
    return KvFinite(_frame);
}

void KvTrussInstance::Backup() {
    // Must run before the step moves anything: taken afterwards, both ends of the interpolation
    // would be the same state.
    pposition.CopyFrom(position);
    previous = GetTransform();
    interpolated = previous;
}

void KvTrussInstance::Prepare() {
    for (int32_t i = 0; i < linkImpulse.Length; ++i) linkImpulse[i] = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

void KvTrussInstance::Gravity(const Vec3& _gravity, float _dT) {
    const Vec3 dv = _gravity * _dT;
    const Vec4 dv4 = KvDirection(dv);
    for (int32_t i = 0; i < velocity.Length; ++i) velocity[i] += dv4;
    // Keeps the stored body velocity in step with the nodes until Integrate recomputes it from
    // their momentum.
    linear += dv;
}

// Gas in the closed surface: an adiabatic state from the enclosed volume, and
// an impulse per unit area that drives the gas speed towards the ambient one.
KV_LANE_CLONES void KvTrussInstance::Pressure(float _dT, float _external) {
    const int32_t faces = truss->FaceCount();
    // Written as a negated comparison so that a NaN adiabat also leaves here.
    if (faces == 0 || !(adiabat > 0.0f)) return;
    // With no ambient pressure the gas state divides by zero: no gas this substep.
    if (!(_external > 0.0f)) return;

    const int32_t nodes = position.Length;
    KvArray<Vec3> area{};
    area.Resize(nodes);
    float volume = 0.0f;
    for (int32_t f = 0; f < faces; ++f) {
        const uint32_t i0 = truss->faceNodes[3 * f], i1 = truss->faceNodes[3 * f + 1], i2 = truss->faceNodes[3 * f + 2];
        const Vec3 p0 = KvXyz(position[i0]), p1 = KvXyz(position[i1]), p2 = KvXyz(position[i2]);
        // A sixth of the cross product serves twice: it is a third of the face's area vector, one
        // share per corner, and its dot product with a corner's offset is the tetrahedron's signed
        // volume. Corners (1,0,0), (0,1,0), (0,0,1) about a zero com give n = (1/6, 1/6, 1/6) and
        // a volume of 1/6.
        const Vec3 n = KvMath::cross(p1 - p0, p2 - p0) * OneSixth; // the face's tetrahedron to the centre
        area[i0] += n;
        area[i1] += n;
        area[i2] += n;
        volume += (n.x * (p0.x - com.x) + n.y * (p0.y - com.y)) + n.z * (p0.z - com.z);
    }
    float totalArea = 0.0f;
    float totalMass = 0.0f;
    for (int32_t i = 0; i < nodes; ++i) {
        const Vec3 a = area[i];
        totalArea += std::sqrt((a.x * a.x + a.y * a.y) + a.z * a.z);
        totalMass += truss->nodeMass[i] * massScale;
    }

    // An inside-out surface sums to a negative volume; the floor replaces it before vc is used as
    // a divisor and in the power.
    const float vc = volume < KvGas::MinVolume ? KvGas::MinVolume : volume;
    const float v0 = truss->volume;
    const float p = pressure, g = adiabat;
    const float absolute = (p + _external) * KvLibm::powf(v0 / vc, g);
    const float rho = ((v0 * KvLibm::powf((p + _external) / _external, 1.0f / g)) * KvGas::AirDensity) / vc;
    // With an exponent of 2, v0 equal to vc and p + _external at 400 against an ambient 100,
    // absolute is 400 and rho is twice the air density, so vg is about 1.41 times ve and the
    // impulse is positive. With an exponent of 1, the value set in Construct, vg equals ve up to
    // rounding and the gas exerts nothing.
    const float vg = std::sqrt((absolute + absolute) / rho);
    const float ve = std::sqrt((_external + _external) / KvGas::AirDensity);
    const float k = (rho * std::fabs(vg - ve)) * _dT;
    const float perArea = totalMass / totalArea;
    // Dividing by perArea + k keeps the speed change below vg - ve however large the step is. With
    // perArea = 2, k = 2 and a speed difference of 10 the impulse is 10, a change of 5.
    const float impulse = (perArea * ((vg - ve) * k)) / (perArea + k);

    // A degenerate surface (no area) or a state that overflowed keeps the
    // velocities as they are rather than turning the body NaN for good.
    if (std::isfinite(impulse)) {
        const float iscale = imassScale;
        for (int32_t i = 0; i < nodes; ++i) {
            const Vec3 dv = ((area[i] * impulse) * truss->nodeIMass[i]) * iscale;
            velocity[i] += KvDirection(dv);
        }
    }
    // The early returns above come before the allocation, so this one release covers each path.
    area.Dispose();
}

void KvTrussInstance::Integrate(float _dT) {
    StoreLinkImpulses();
    const int32_t nodes = position.Length;

    // Centre of mass and its velocity.
    float totalMass = 0.0f;
    Vec4 weighted{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 momentum{0.0f, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < nodes; ++i) {
        const float m = truss->nodeMass[i] * massScale;
        totalMass += m;
        weighted += position[i] * m;
        momentum += velocity[i] * m;
    }
    const Vec4 im = KvMath::rcp(Vec4{totalMass, totalMass, totalMass, totalMass});
    const Vec3 c{weighted.x * im.x, weighted.y * im.y, weighted.z * im.z};
    const Vec3 u{momentum.x * im.x, momentum.y * im.y, momentum.z * im.z};

    // Inertia about the centre and angular momentum.
    float ixx = 0.0f, iyy = 0.0f, izz = 0.0f, ixy = 0.0f, ixz = 0.0f, iyz = 0.0f;
    Vec3 lm{0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < nodes; ++i) {
        const float m = truss->nodeMass[i] * massScale;
        const Vec3 r = KvXyz(position[i]) - c;
        // The body's own velocity is taken out first, so only motion about the centre adds to the
        // angular momentum.
        const Vec3 q = (KvXyz(velocity[i]) - u) * m;
        ixx += m * (r.y * r.y + r.z * r.z);
        iyy += m * (r.x * r.x + r.z * r.z);
        izz += m * (r.x * r.x + r.y * r.y);
        ixy += -m * r.x * r.y;
        ixz += -m * r.x * r.z;
        iyz += -m * r.y * r.z;
        lm += KvMath::cross(r, q);
    }
    // The last row and column are those of the identity, so the 4x4 inverse holds the inverse of
    // the 3x3 tensor.
    const Mat4 inertia{{ixx, ixy, ixz, 0.0f}, {ixy, iyy, iyz, 0.0f}, {ixz, iyz, izz, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    const Vec4 w4 = KvMath::mul(KvMath::inverse(inertia), Vec4{lm.x, lm.y, lm.z, 0.0f});
    Vec3 w = KvXyz(w4);
    // A body without extent (a single node, a line) has a singular tensor and
    // no angular velocity: it moves linearly and keeps its last reading.
    const bool spins = KvFinite(w);
    if (!spins) w = angular;

    // Without the flag each node moves in a straight line, which lengthens its arm when the body
    // spins: an arm of 1 turned by 0.5 radians ends at about 1.118. The other branch turns the
    // arm, so its length stays.
    if (!(flags & FastRotation) || !spins) {
        for (int32_t i = 0; i < nodes; ++i) position[i] += velocity[i] * _dT;
    } else {
        const Vec3 theta = w * _dT;
        const float a = std::sqrt((theta.x * theta.x + theta.y * theta.y) + theta.z * theta.z);
        Quat q{0.0f, 0.0f, 0.0f, 1.0f};
        // Below this angle the identity rotation stands in, which avoids dividing by a near-zero
        // angle.
        if (a > 1e-8f) {
            float sn, cs;
            KvLibm::sincosf(a * 0.5f, &sn, &cs);
            // theta has length a, so scaling by sn / a gives the unit axis times the sine of the
            // half angle, the vector part of the quaternion.
            const Vec3 axis = theta * (sn / a);
            q = Quat{axis.x, axis.y, axis.z, cs};
        }
        for (int32_t i = 0; i < nodes; ++i) {
            const Vec3 r = KvXyz(position[i]) - c;
            // What is left after removing the spin is the linear motion plus any deformation. It
            // moves the node in a straight line, and the spin is added back about the turned arm.
            const Vec3 vr = KvXyz(velocity[i]) - KvMath::cross(w, r);
            const Vec3 turned = KvXyz(RotateVector(q, KvDirection(r)));
            position[i] = KvDirection((c + vr * _dT) + turned);
            velocity[i] = KvDirection(vr + KvMath::cross(w, turned));
        }
    }

    linear = u;
    angular = w;
    com = c + u * _dT;

    // The object follows its reference nodes; node offsets follow the origin.
    Mat4& transform = GetTransform();
    Mat4 reference;
    if (ReferenceFrame(reference)) {
        // Read before the transform is overwritten through the reference, since the shift needs
        // the old origin.
        const Vec3 before = KvTranslation(transform);
        transform = KvMath::mul(reference, KvGlobals::Get()->trussLocals.Get(local));
        const Vec4 shift = KvDirection(KvTranslation(transform) - before);
        // Takes the origin's movement out of the offsets so world positions stay put: if the
        // origin goes from 5 to 5.25, an offset of 1 becomes 0.75 and the node remains at 6.
        for (int32_t i = 0; i < nodes; ++i) position[i] -= shift;
    }

    YieldLinks();

    // Rest measurement.
    float sum = 0.0f;
    for (int32_t i = 0; i < nodes; ++i) {
        const Vec4& v = velocity[i];
        sum += v.z * v.z + (v.x * v.x + v.y * v.y);
    }
    // Root mean square of the node speeds. Two nodes at 0.3 and 0.1 give about 0.224, above the
    // initial sleepSpeed of 0.2, so the rest timer goes back to zero.
    currSpeed = KvMath::sqrt(sum * KvMath::rcp(float(nodes)));
    if (sleepSpeed <= currSpeed) {
        currTime = 0.0f;
    } else {
        currTime += _dT;
    }
}

// Plastic yield: a link deformed past its elastic limit takes a new rest
// length, within -half and +stretching times its rest length. Eight or four
// links are measured at once (each link's test is its own, so the grouping
// changes nothing); a lane that yields is settled on its own.
KV_LANE_CLONES void KvTrussInstance::YieldLinks() {
    const uint32_t* linkNodes = truss->linkNodes.Ptr;
    auto yield = [&](int32_t _i, float _st) {
        const float l0 = truss->linkLength[_i];
        // _st is the current length minus the rest length. With l0 = 2, an elastic limit of 0.1
        // and a stretching of 0.5, an extension of 0.4 leaves 0.3 plastic; an extension of 1.5
        // would leave 1.4 and is held at 1.0.
        float yielded = _st - truss->linkElastic[_i];
        const float longest = l0 * truss->linkStretching[_i];
        const float shortest = -0.5f * l0;
        if (yielded > longest) yielded = longest;
        if (yielded < shortest) yielded = shortest;
        linkPlastic[_i] = yielded;
    };
    auto lanes = [&]<int N>(int32_t _i) __attribute__((always_inline)) {
        using F = typename KvMath::Lanes<N>::F;
        // linkNodes holds two indices per link, so a stride of 2 collects the first ends here and
        // the second ends on the next line.
        const KvLanesOf<N> a = KvLanesOf<N>::Gather(position.Ptr, linkNodes + 2 * _i, 2);
        const KvLanesOf<N> b = KvLanesOf<N>::Gather(position.Ptr, linkNodes + 2 * _i + 1, 2);
        const F dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        F l0, s, e;
        // memcpy loads the lanes without requiring the arrays to be aligned for the vector type.
        std::memcpy(&l0, truss->linkLength.Ptr + _i, sizeof l0);
        std::memcpy(&s, linkPlastic.Ptr + _i, sizeof s);
        std::memcpy(&e, truss->linkElastic.Ptr + _i, sizeof e);
        const F st = KvMath::SquareRoot((dx * dx + dy * dy) + dz * dz) - l0;
        const F d = st - s;
        const auto past = (d > e + KvEpsilon) | (-d > e + KvEpsilon); // |st - s| > e + eps
        if (!KvMath::AnyLane(past)) return;
        for (int l = 0; l < N; ++l) {
            if (past[l]) yield(_i + l, st[l]);
        }
    };
    const int32_t links = linkPlastic.Length;
    int32_t i = 0;
    // Blocks shrink as links run out: 23 links are handled as two groups of eight, one of four and
    // three single ones. No block reads past the end.
    for (; i + 8 <= links; i += 8) lanes.template operator()<8>(i);
    for (; i + 4 <= links; i += 4) lanes.template operator()<4>(i);
    for (; i < links; ++i) {
        const Vec4 a = position[linkNodes[2 * i]];
        const Vec4 b = position[linkNodes[2 * i + 1]];
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const float st = std::sqrt((dx * dx + dy * dy) + dz * dz) - truss->linkLength[i];
        if (std::fabs(st - linkPlastic[i]) > truss->linkElastic[i] + KvEpsilon) yield(i, st);
    }
}

void KvTrussInstance::TakeSnapshot(bool _active, uint32_t _stamp) {
    // An inactive body only refreshes its drawn matrix; the node copies and renderStamp stay as
    // the last active snapshot left them.
    if (!_active) {
        renderInterpolated = interpolated;
        return;
    }
    renderStamp = _stamp;
    renderTransform = GetTransform();
    renderPrevious = previous;
    renderPosition.CopyFrom(position);
    renderPPosition.CopyFrom(pposition);
    renderLinear = linear;
    renderAngular = angular;
}

void KvTrussInstance::InterpolateTransform(float _t) { interpolated = InterpolateFrom(previous, GetTransform(), _t); }

Mat4 KvTrussInstance::InterpolateFrom(const Mat4& _previous, const Mat4& _cur, float _t) {
    const Quat qa = KvMath::quaternion(Rotation(_previous));
    const Quat qb = KvMath::quaternion(Rotation(_cur));
    return Slerp(qa, qb, _t, KvTranslation(_previous), KvTranslation(_cur));
}

Mat4 KvTrussInstance::Slerp(Quat _qa, Quat _qb, float _t, const Vec3& _pa, const Vec3& _pb) {
    float d = _qa.w * _qb.w + (_qa.z * _qb.z + (_qa.x * _qb.x + _qa.y * _qb.y));
    // A quaternion and its negative are the same rotation, so flipping one makes the blend take
    // the shorter way round.
    if (d < 0.0f) {
        _qa = Quat{-_qa.x, -_qa.y, -_qa.z, -_qa.w};
        d = -d;
    }
    // Rounding can push the dot product to 1 or beyond, where acosf would give zero or NaN. In
    // that case, and for tiny angles that would divide by a near-zero sine, the first orientation
    // is kept while the position still moves linearly.
    if (d < 1.0f) {
        const float theta = KvLibm::acosf(d);
        if (theta > KvEpsilon) {
            const float sn = KvLibm::sinf(theta);
            const float wa = (1.0f / sn) * KvLibm::sinf(theta - theta * _t);
            // For orientations 90 degrees apart theta is 45 degrees, and at _t = 0.5 both weights
            // are about 0.541.
            const float wb = (1.0f / sn) * KvLibm::sinf(theta * _t);
            _qa = Quat{_qa.x * wa + _qb.x * wb, _qa.y * wa + _qb.y * wb, _qa.z * wa + _qb.z * wb,
                       _qa.w * wa + _qb.w * wb};
        }
    }
    const Mat3 r = KvRigidInstance::Axes(_qa);
    const Vec3 p = _pa + (_pb - _pa) * _t;
    return Mat4{KvDirection(r.c0), KvDirection(r.c1), KvDirection(r.c2), {p.x, p.y, p.z, 1.0f}};
}

// q v q* with v a pure quaternion, as two Hamilton products.
Vec4 KvTrussInstance::RotateVector(const Quat& _q, const Vec4& _v) {
    const float pw = -(_q.x * _v.x + _q.y * _v.y + _q.z * _v.z);
    const float px = _q.w * _v.x + (_q.y * _v.z - _q.z * _v.y);
    const float py = _q.w * _v.y + (_q.z * _v.x - _q.x * _v.z);
    const float pz = _q.w * _v.z + (_q.x * _v.y - _q.y * _v.x);
    // (p) times the conjugate (-qx, -qy, -qz, qw).
    const float rx = (pw * -_q.x + px * _q.w) + (py * -_q.z - pz * -_q.y);
    const float ry = (pw * -_q.y + py * _q.w) + (pz * -_q.x - px * -_q.z);
    const float rz = (pw * -_q.z + pz * _q.w) + (px * -_q.y - py * -_q.x);
    return Vec4{rx, ry, rz, _v.w};
}

void KvTrussInstance::GetNodes(Vec3* _positions, Vec3* _velocities, int32_t _offset, int32_t _count) const {
    for (int32_t i = 0; i < _count; ++i) {
        _positions[i] = KvXyz(position[_offset + i]);
        _velocities[i] = KvXyz(velocity[_offset + i]);
    }
}

void KvTrussInstance::SetNodePositions(const Vec3* _positions, int32_t _offset, int32_t _count) {
    for (int32_t i = 0; i < _count; ++i) {
        const int32_t k = _offset + i;
        const Vec4 next = KvDirection(_positions[i]);
        // Shifts the previous position by the same amount, and does so before position is
        // overwritten. A node at 1 with a previous 0.9, set to 3, gets a previous of 2.9, so
        // interpolation does not sweep across the jump.
        pposition[k] += next - position[k];
        position[k] = next;
    }
}

void KvTrussInstance::AddRigidVelocity(const Vec3& _dv, const Vec3& _dw, const Vec3& _center) {
    const Vec3 t = KvTranslation(GetTransform());
    for (int32_t i = 0; i < velocity.Length; ++i) {
        // _center is a world position, so the node's offset is made one too before the arm is
        // taken.
        const Vec3 r = (KvXyz(position[i]) + t) - _center;
        const Vec3 dv = _dv + KvMath::cross(_dw, r);
        Vec4& v = velocity[i];
        v = Vec4{v.x + dv.x, v.y + dv.y, v.z + dv.z, v.w};
    }
}

void KvTrussInstance::SetLinks(const float* _plastic, int32_t _offset, int32_t _count) {
    for (int32_t i = 0; i < _count; ++i) linkPlastic[_offset + i] = _plastic[i];
}

void KvTrussInstance::GetLinks(float* _plastic, int32_t _offset, int32_t _count) const {
    for (int32_t i = 0; i < _count; ++i) _plastic[i] = linkPlastic[_offset + i];
}

void KvTrussInstance::AdjustMass(float _mass) {
    if (_mass <= KvEpsilon) return;
    // Both factors go back to 1 first, so a truss with next to no mass ends unscaled. Otherwise
    // node masses summing to 4 and a _mass of 10 give 2.5 and 0.4; the shared truss record keeps
    // its own masses.
    massScale = 1.0f;
    imassScale = 1.0f;
    float sum = 0.0f;
    for (int32_t i = 0; i < truss->NodeCount(); ++i) sum += truss->nodeMass[i];
    if (truss->NodeCount() > 0 && sum > KvEpsilon) {
        massScale = _mass / sum;
        imassScale = 1.0f / (_mass / sum);
    }
}

void KvTrussInstance::SetFastRotation(bool _yes) { flags = _yes ? (flags | FastRotation) : (flags & ~FastRotation); }

void KvTrussInstance::Wake() {
    KvWorldOps::Activate(world, objectID);
    // Restarts the rest timer, so time gathered before the wake does not count towards sleep.
    currTime = 0.0f;
}

void KvTrussInstance::ApplyImpulse(const Vec3& _impulse) {
    // Tests the squared length; an impulse this small returns without waking the object.
    if (_impulse.z * _impulse.z + (_impulse.x * _impulse.x + _impulse.y * _impulse.y) <= KvEpsilon) return;
    float sum = 0.0f;
    for (int32_t i = 0; i < truss->NodeCount(); ++i) sum += truss->nodeMass[i];
    const Vec4 dv = KvDirection(_impulse * (1.0f / sum));
    // The same velocity change goes to each node, so the impulse shifts the body without spinning
    // it.
    for (int32_t i = 0; i < velocity.Length; ++i) velocity[i] += dv;
    KvWorldOps::Activate(world, objectID);
}

int32_t KvTrussInstance::NodeCount() const { return truss->NodeCount(); }

int32_t KvTrussInstance::FaceCount() const { return truss->FaceCount(); }

} // namespace Lattix
