// The link solve: every link an implicit (backward-Euler) spring-damper whose
// whole impulse is recomputed from the velocities without its own earlier
// contribution. The conflict-free prefix goes four links at a time, lane by
// lane the same arithmetic as one link after another. What depends only on
// positions and masses is the same in every iteration of a substep, so the
// prefix keeps it (`linkGroups`) from its first iteration.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvLanes.h"
#include "engine/math/KvMath.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorld.h"

namespace Lattix {

using Platform::Vec4;

namespace {

using F4 = KvMath::Simd;
using M4 = KvMath::Mask;

[[gnu::always_inline]] inline F4 Load(const Vec4& _v) { return KvMath::V(_v); }

[[gnu::always_inline]] inline F4 Load4(const float* _p) {
    F4 v;
    std::memcpy(&v, _p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline F4 Gather(const float* _f, const uint32_t* _n) {
    return F4{_f[_n[0]], _f[_n[2]], _f[_n[4]], _f[_n[6]]};
}

[[gnu::always_inline]] inline F4 And(F4 _v, M4 _mask) { return std::bit_cast<F4>(std::bit_cast<M4>(_v) & _mask); }

[[gnu::always_inline]] inline M4 SameBits(F4 _a, F4 _b) { return std::bit_cast<M4>(_a) == std::bit_cast<M4>(_b); }

} // namespace

// The prefix's constants for this substep: the part of the solve that reads
// positions, masses and the record, with rsqrt and rcp as the estimate and two
// Newton steps. The mass terms are formed again only where their inputs'
// bits changed.
void KvTrussInstance::MeasureLinkGroups(float _dT, bool _keepMasses) {
    const KvTruss& t = *truss;
    const uint32_t* nodes = t.linkNodes.Ptr;
    const float* imass = t.nodeIMass.Ptr;
    const Vec4* p = position.Ptr;
    const F4 iscale = F4{} + imassScale;
    const F4 dT = F4{} + _dT;
    const F4 dT2 = F4{} + _dT * _dT;
    const int32_t groups = int32_t(t.simdLinks / 4);
    if (linkGroups.Length != groups) {
        linkGroups.Resize(groups);
        linkGroupMasses = 0;
    }
    const bool sameStep =
        _keepMasses && linkGroupMasses != 0 && std::bit_cast<uint32_t>(linkGroupStep) == std::bit_cast<uint32_t>(_dT);
    for (int32_t g = 0; g < groups; ++g) {
        const uint32_t* n = nodes + 8 * g;
        KvLinkGroup& group = linkGroups[g];
        const F4 wA = Gather(imass, n) * iscale;
        const F4 wB = iscale * Gather(imass, n + 1);
        const F4 k = Load4(t.linkStiffness.Ptr + 4 * g);
        const F4 c = Load4(t.linkDamping.Ptr + 4 * g);
        if (!sameStep || !KvMath::AllLanes(SameBits(wA, group.wA) & SameBits(wB, group.wB) & SameBits(k, group.k) &
                                           SameBits(c, group.c))) {
            group.wA = wA;
            group.wB = wB;
            group.k = k;
            group.c = c;
            group.m = KvMath::rcp(wA + wB);
            group.invDen = KvMath::rcp(c * dT + (dT2 * k + group.m));
        }
        for (int l = 0; l < 4; ++l) {
            group.offsetA[l] = n[2 * l] * uint32_t(sizeof(Vec4));
            group.offsetB[l] = n[2 * l + 1] * uint32_t(sizeof(Vec4));
        }
        const Vec4* P4 = linkImpulse.Ptr + 4 * g;
        const KvLanes P = KvLanes::Of(Load(P4[0]), Load(P4[1]), Load(P4[2]), Load(P4[3]));
        group.px = P.x;
        group.py = P.y;
        group.pz = P.z;
        const KvLanes pA = KvLanes::Gather(p, n, 2), pB = KvLanes::Gather(p, n + 1, 2);
        const F4 rest = Load4(t.linkLength.Ptr + 4 * g) + Load4(linkPlastic.Ptr + 4 * g);
        const F4 dx = pB.x - pA.x, dy = pB.y - pA.y, dz = pB.z - pA.z;
        const F4 lsq = dz * dz + (dx * dx + dy * dy);
        const F4 length = lsq * KvMath::rsqrt(lsq);
        const F4 inverseLength = KvMath::rcp(length);
        group.nx = dx * inverseLength;
        group.ny = dy * inverseLength;
        group.nz = dz * inverseLength;
        group.kdl = k * (length - rest);
        // A link whose nodes coincide has no direction: it pushes nothing.
        group.keep = length > 0.0f;
    }
    linkGroupMasses = 1;
    linkGroupStep = _dT;
}

void KvTrussInstance::StoreLinkImpulses() {
    const uint32_t stamp = world ? world->substepStamp : 0u;
    // Not solved in this substep: linkImpulse holds them already.
    if (stamp != 0 && linkGroupStamp == stamp) WriteLinkImpulses();
}

void KvTrussInstance::WriteLinkImpulses() {
    const int32_t groups = linkGroups.Length;
    Vec4* impulse = linkImpulse.Ptr;
    for (int32_t g = 0; g < groups; ++g) {
        const KvLinkGroup& l = linkGroups[g];
        Vec4* P4 = impulse + 4 * g;
        KvLanes{l.px, l.py, l.pz, F4{}}.Store(P4, P4 + 1, P4 + 2, P4 + 3);
    }
}

void KvTrussInstance::Solve4(float _dT) {
    const KvTruss& t = *truss;
    const uint32_t* nodes = t.linkNodes.Ptr;
    const float* imass = t.nodeIMass.Ptr;
    Vec4* v = velocity.Ptr;
    const Vec4* p = position.Ptr;
    Vec4* impulse = linkImpulse.Ptr;
    const float iscale = imassScale;
    const float dT = _dT;
    const float dT2 = dT * dT;

    // A stamp of 0 (no world step around this call) keeps nothing.
    const uint32_t stamp = world ? world->substepStamp : 0u;
    if (stamp == 0 || linkGroupStamp != stamp || linkGroups.Length != int32_t(t.simdLinks / 4)) {
        MeasureLinkGroups(_dT, stamp != 0);
        linkGroupStamp = stamp;
    }

    const F4 dTv = F4{} + dT, dT2v = F4{} + dT2;
    const int32_t groups = linkGroups.Length;
    char* vBytes = reinterpret_cast<char*>(v);
    for (int32_t g = 0; g < groups; ++g) {
        KvLinkGroup& l = linkGroups[g];
        Vec4* vA0 = reinterpret_cast<Vec4*>(vBytes + l.offsetA[0]);
        Vec4* vA1 = reinterpret_cast<Vec4*>(vBytes + l.offsetA[1]);
        Vec4* vA2 = reinterpret_cast<Vec4*>(vBytes + l.offsetA[2]);
        Vec4* vA3 = reinterpret_cast<Vec4*>(vBytes + l.offsetA[3]);
        Vec4* vB0 = reinterpret_cast<Vec4*>(vBytes + l.offsetB[0]);
        Vec4* vB1 = reinterpret_cast<Vec4*>(vBytes + l.offsetB[1]);
        Vec4* vB2 = reinterpret_cast<Vec4*>(vBytes + l.offsetB[2]);
        Vec4* vB3 = reinterpret_cast<Vec4*>(vBytes + l.offsetB[3]);
        KvLanes vA = KvLanes::Of(Load(*vA0), Load(*vA1), Load(*vA2), Load(*vA3));
        KvLanes vB = KvLanes::Of(Load(*vB0), Load(*vB1), Load(*vB2), Load(*vB3));
        // Take back this link's earlier impulse.
        vA.x = l.px * l.wA + vA.x, vA.y = l.py * l.wA + vA.y, vA.z = l.pz * l.wA + vA.z;
        vB.x = vB.x - l.px * l.wB, vB.y = vB.y - l.py * l.wB, vB.z = vB.z - l.pz * l.wB;

        const F4 dvx = vB.x - vA.x, dvy = vB.y - vA.y, dvz = vB.z - vA.z;
        const F4 vn = l.nz * dvz + (l.nx * dvx + l.ny * dvy);
        const F4 numerator = (-(l.k * vn)) * dT2v - (l.c * vn + l.kdl) * dTv;
        const F4 lambda = (l.m * numerator) * l.invDen;

        l.px = And(l.nx * lambda, l.keep);
        l.py = And(l.ny * lambda, l.keep);
        l.pz = And(l.nz * lambda, l.keep);
        vA.x = vA.x - l.px * l.wA, vA.y = vA.y - l.py * l.wA, vA.z = vA.z - l.pz * l.wA;
        vB.x = vB.x + l.px * l.wB, vB.y = vB.y + l.py * l.wB, vB.z = vB.z + l.pz * l.wB;
        vA.Store(vA0, vA1, vA2, vA3); // w rides along untouched
        vB.Store(vB0, vB1, vB2, vB3);
    }
    // Outside a world step nothing integrates after the call: the impulses go back now.
    if (stamp == 0) WriteLinkImpulses();

    // The rest, one at a time with true square roots and divisions.
    const int32_t count = t.LinkCount();
    for (int32_t i = 4 * groups; i < count; ++i) {
        const uint32_t ia = nodes[2 * i], ib = nodes[2 * i + 1];
        const float wA = imass[ia] * iscale;
        const float wB = iscale * imass[ib];
        const Vec4 P = impulse[i];
        const Vec4 vA = P * wA + v[ia];
        const Vec4 vB = v[ib] - P * wB;
        const float dx = p[ib].x - p[ia].x, dy = p[ib].y - p[ia].y, dz = p[ib].z - p[ia].z;
        const float length = std::sqrt((dx * dx + dy * dy) + dz * dz);
        float lambda = 0.0f;
        float nx = 0.0f, ny = 0.0f, nz = 0.0f;
        if (length > 0.0f) {
            nx = dx / length, ny = dy / length, nz = dz / length;
            const float dvx = vB.x - vA.x, dvy = vB.y - vA.y, dvz = vB.z - vA.z;
            const float vn = nz * dvz + (nx * dvx + ny * dvy);
            const float m = 1.0f / (wA + wB);
            const float dl = length - (t.linkLength[i] + linkPlastic[i]);
            const float k = t.linkStiffness[i], c = t.linkDamping[i];
            lambda = (m * ((-(k * vn)) * dT2 - (c * vn + k * dl) * dT)) / (c * dT + (dT2 * k + m));
        }
        const Vec4 Pn{nx * lambda, ny * lambda, nz * lambda, 0.0f};
        impulse[i] = Pn;
        const Vec4 nextA = vA - Pn * wA;
        const Vec4 nextB = vB + Pn * wB;
        v[ia] = Vec4{nextA.x, nextA.y, nextA.z, v[ia].w};
        v[ib] = Vec4{nextB.x, nextB.y, nextB.z, v[ib].w};
    }
}

} // namespace Lattix
