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

template <int N> using F = typename KvMath::Lanes<N>::F;
template <int N> using M = typename KvMath::Lanes<N>::M;

// Lanes 4 `_half` onwards of a pair's field, as many as `R` holds.
template <typename R, typename V> [[gnu::always_inline]] inline R Slice(const V& _field, int _half) {
    R r;
    std::memcpy(&r, reinterpret_cast<const char*>(&_field) + 16 * _half, sizeof r);
    return r;
}

template <int N> [[gnu::always_inline]] inline F<N> Get(const KvMath::Simd8& _field, int _half) {
    return Slice<F<N>>(_field, _half);
}

template <int N, typename V, typename R> [[gnu::always_inline]] inline void Put(V& _field, int _half, R _value) {
    static_assert(sizeof(R) == 4 * N);
    std::memcpy(reinterpret_cast<char*>(&_field) + 16 * _half, &_value, sizeof _value);
}

template <int N> [[gnu::always_inline]] inline F<N> LoadRun(const float* _p) {
    F<N> v;
    std::memcpy(&v, _p, sizeof v);
    return v;
}

// `_f` at the first node of every link (`_n` holds two nodes per link).
template <int N> [[gnu::always_inline]] inline F<N> Gather(const float* _f, const uint32_t* _n) {
    F<N> v;
#pragma GCC unroll 8
    for (int l = 0; l < N; ++l) v[l] = _f[_n[2 * l]];
    return v;
}

template <int N> [[gnu::always_inline]] inline F<N> And(F<N> _v, M<N> _mask) {
    return std::bit_cast<F<N>>(std::bit_cast<M<N>>(_v) & _mask);
}

template <int N> [[gnu::always_inline]] inline M<N> SameBits(F<N> _a, F<N> _b) {
    return std::bit_cast<M<N>>(_a) == std::bit_cast<M<N>>(_b);
}

// Whether the two four-link groups at `_n` (eight links) share a node.
bool GroupsApart(const uint32_t* _n) {
    for (int i = 0; i < 8; ++i) {
        for (int j = 8; j < 16; ++j) {
            if (_n[i] == _n[j]) return false;
        }
    }
    return true;
}

// The byte offsets of the N links' nodes at `_n` into the pair; whether they
// were there already.
template <int N> [[gnu::always_inline]] inline bool UpdateOffsets(KvLinkPair& _pair, const uint32_t* _n) {
    using U = typename KvMath::Lanes<N>::U;
    U first, second, a, b;
    std::memcpy(&first, _n, sizeof first);
    std::memcpy(&second, _n + N, sizeof second);
    if constexpr (N == 4) {
        a = __builtin_shufflevector(first, second, 0, 2, 4, 6);
        b = __builtin_shufflevector(first, second, 1, 3, 5, 7);
    } else {
        a = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14);
        b = __builtin_shufflevector(first, second, 1, 3, 5, 7, 9, 11, 13, 15);
    }
    a = a * uint32_t(sizeof(Vec4));
    b = b * uint32_t(sizeof(Vec4));
    U oldA, oldB;
    std::memcpy(&oldA, _pair.offsetA, sizeof oldA);
    std::memcpy(&oldB, _pair.offsetB, sizeof oldB);
    std::memcpy(_pair.offsetA, &a, sizeof a);
    std::memcpy(_pair.offsetB, &b, sizeof b);
    return KvMath::AllLanes((a == oldA) & (b == oldB));
}

struct MeasureInputs {
    const KvTruss* t;
    const Vec4* p;
    const Vec4* impulse;
    const float* plastic;
    float iscale, dT, dT2;
    bool sameStep;
};

// The constants of links 4 `_group` to 4 `_group` + N - 1 into the pair's
// first N lanes.
template <int N> [[gnu::always_inline]] inline void MeasureLanes(KvLinkPair& _pair, int32_t _group,
                                                                const MeasureInputs& _in) {
    const KvTruss& t = *_in.t;
    const uint32_t* n = t.linkNodes.Ptr + 8 * _group;
    const float* imass = t.nodeIMass.Ptr;
    const int32_t first = 4 * _group;
    const F<N> iscale = F<N>{} + _in.iscale;
    const F<N> wA = Gather<N>(imass, n) * iscale;
    const F<N> wB = iscale * Gather<N>(imass, n + 1);
    const F<N> k = LoadRun<N>(t.linkStiffness.Ptr + first);
    const F<N> c = LoadRun<N>(t.linkDamping.Ptr + first);
    if (!_in.sameStep ||
        !KvMath::AllLanes(SameBits<N>(wA, Get<N>(_pair.wA, 0)) & SameBits<N>(wB, Get<N>(_pair.wB, 0)) &
                          SameBits<N>(k, Get<N>(_pair.k, 0)) & SameBits<N>(c, Get<N>(_pair.c, 0)))) {
        const F<N> dT = F<N>{} + _in.dT, dT2 = F<N>{} + _in.dT2;
        const F<N> m = KvMath::rcp(wA + wB);
        Put<N>(_pair.wA, 0, wA);
        Put<N>(_pair.wB, 0, wB);
        Put<N>(_pair.k, 0, k);
        Put<N>(_pair.c, 0, c);
        Put<N>(_pair.m, 0, m);
        Put<N>(_pair.invDen, 0, KvMath::rcp(c * dT + (dT2 * k + m)));
    }
    const KvLanesOf<N> P =
        KvLanesOf<N>::LoadWith([&](int _i) -> const Vec4& { return _in.impulse[first + _i]; });
    Put<N>(_pair.px, 0, P.x);
    Put<N>(_pair.py, 0, P.y);
    Put<N>(_pair.pz, 0, P.z);
    const KvLanesOf<N> pA = KvLanesOf<N>::Gather(_in.p, n, 2), pB = KvLanesOf<N>::Gather(_in.p, n + 1, 2);
    const F<N> rest = LoadRun<N>(t.linkLength.Ptr + first) + LoadRun<N>(_in.plastic + first);
    const F<N> dx = pB.x - pA.x, dy = pB.y - pA.y, dz = pB.z - pA.z;
    const F<N> lsq = dz * dz + (dx * dx + dy * dy);
    const F<N> length = lsq * KvMath::rsqrt(lsq);
    const F<N> inverseLength = KvMath::rcp(length);
    Put<N>(_pair.nx, 0, dx * inverseLength);
    Put<N>(_pair.ny, 0, dy * inverseLength);
    Put<N>(_pair.nz, 0, dz * inverseLength);
    Put<N>(_pair.kdl, 0, k * (length - rest));
    // A link whose nodes coincide has no direction: it pushes nothing.
    Put<N>(_pair.keep, 0, length > 0.0f);
}

// One implicit spring-damper solve of the N links in lanes 4 `_half` onwards.
template <int N> [[gnu::always_inline]] inline void SolveLanes(KvLinkPair& _l, int _half, char* _v, float _dT,
                                                              float _dT2) {
    const uint32_t* offsetA = _l.offsetA + 4 * _half;
    const uint32_t* offsetB = _l.offsetB + 4 * _half;
    auto a = [&](int _i) -> Vec4& { return *reinterpret_cast<Vec4*>(_v + offsetA[_i]); };
    auto b = [&](int _i) -> Vec4& { return *reinterpret_cast<Vec4*>(_v + offsetB[_i]); };
    KvLanesOf<N> vA = KvLanesOf<N>::LoadWith(a);
    KvLanesOf<N> vB = KvLanesOf<N>::LoadWith(b);
    const F<N> wA = Get<N>(_l.wA, _half), wB = Get<N>(_l.wB, _half);
    const F<N> nx = Get<N>(_l.nx, _half), ny = Get<N>(_l.ny, _half), nz = Get<N>(_l.nz, _half);
    F<N> px = Get<N>(_l.px, _half), py = Get<N>(_l.py, _half), pz = Get<N>(_l.pz, _half);
    const F<N> k = Get<N>(_l.k, _half), c = Get<N>(_l.c, _half);
    // Take back this link's earlier impulse.
    vA.x = px * wA + vA.x, vA.y = py * wA + vA.y, vA.z = pz * wA + vA.z;
    vB.x = vB.x - px * wB, vB.y = vB.y - py * wB, vB.z = vB.z - pz * wB;

    const F<N> dvx = vB.x - vA.x, dvy = vB.y - vA.y, dvz = vB.z - vA.z;
    const F<N> vn = nz * dvz + (nx * dvx + ny * dvy);
    const F<N> numerator = (-(k * vn)) * (F<N>{} + _dT2) - (c * vn + Get<N>(_l.kdl, _half)) * (F<N>{} + _dT);
    const F<N> lambda = (Get<N>(_l.m, _half) * numerator) * Get<N>(_l.invDen, _half);

    const M<N> keep = Slice<M<N>>(_l.keep, _half);
    px = And<N>(nx * lambda, keep);
    py = And<N>(ny * lambda, keep);
    pz = And<N>(nz * lambda, keep);
    Put<N>(_l.px, _half, px);
    Put<N>(_l.py, _half, py);
    Put<N>(_l.pz, _half, pz);
    vA.x = vA.x - px * wA, vA.y = vA.y - py * wA, vA.z = vA.z - pz * wA;
    vB.x = vB.x + px * wB, vB.y = vB.y + py * wB, vB.z = vB.z + pz * wB;
    vA.StoreWith(a); // w rides along untouched
    vB.StoreWith(b);
}

} // namespace

// The prefix's constants for this substep: the part of the solve that reads
// positions, masses and the record, with rsqrt and rcp as the estimate and two
// Newton steps. The mass terms are formed again only where their inputs'
// bits changed.
KV_LANE_CLONES void KvTrussInstance::MeasureLinkGroups(float _dT, bool _keepMasses) {
    const KvTruss& t = *truss;
    const int32_t groups = int32_t(t.simdLinks / 4);
    const int32_t pairs = (groups + 1) / 2;
    if (linkPairs.Length != pairs) {
        linkPairs.Resize(pairs);
        std::memset(linkPairs.Ptr, 0, sizeof(KvLinkPair) * size_t(pairs)); // no offsets known yet
        linkGroupMasses = 0;
    }
    const MeasureInputs in{&t,
                           position.Ptr,
                           linkImpulse.Ptr,
                           linkPlastic.Ptr,
                           imassScale,
                           _dT,
                           _dT * _dT,
                           _keepMasses && linkGroupMasses != 0 &&
                               std::bit_cast<uint32_t>(linkGroupStep) == std::bit_cast<uint32_t>(_dT)};
    const uint32_t* nodes = t.linkNodes.Ptr;
    for (int32_t q = 0; q < pairs; ++q) {
        KvLinkPair& pair = linkPairs[q];
        const int32_t group = 2 * q;
        const int32_t count = group + 1 < groups ? 2 : 1;
        if (count == 2) {
            MeasureLanes<8>(pair, group, in);
        } else {
            MeasureLanes<4>(pair, group, in);
        }
        // The offsets change only with the record's links; the apart test
        // is repeated only then.
        const uint32_t* n = nodes + 8 * group;
        const bool same = (count == 2 ? UpdateOffsets<8>(pair, n) : UpdateOffsets<4>(pair, n)) && pair.groups == count;
        if (!same) {
            pair.groups = count;
            pair.apart = count == 2 && GroupsApart(n) ? 1 : 0;
        }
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
    Vec4* impulse = linkImpulse.Ptr;
    for (int32_t q = 0; q < linkPairs.Length; ++q) {
        const KvLinkPair& l = linkPairs[q];
        for (int h = 0; h < l.groups; ++h) {
            Vec4* P4 = impulse + 8 * q + 4 * h;
            KvLanes{Get<4>(l.px, h), Get<4>(l.py, h), Get<4>(l.pz, h), F4{}}.Store(P4, P4 + 1, P4 + 2, P4 + 3);
        }
    }
}

KV_LANE_CLONES void KvTrussInstance::Solve4(float _dT) {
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
    const int32_t groups = int32_t(t.simdLinks / 4);
    if (stamp == 0 || linkGroupStamp != stamp || linkPairs.Length != (groups + 1) / 2) {
        MeasureLinkGroups(_dT, stamp != 0);
        linkGroupStamp = stamp;
    }

    char* vBytes = reinterpret_cast<char*>(v);
    for (int32_t q = 0; q < linkPairs.Length; ++q) {
        KvLinkPair& l = linkPairs[q];
        if (l.apart) {
            SolveLanes<8>(l, 0, vBytes, dT, dT2);
        } else {
            // The second group reads what the first one wrote.
            SolveLanes<4>(l, 0, vBytes, dT, dT2);
            if (l.groups == 2) SolveLanes<4>(l, 1, vBytes, dT, dT2);
        }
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
