// The link solve: every link an implicit (backward-Euler) spring-damper whose
// whole impulse is recomputed from the velocities without its own earlier
// contribution. The conflict-free prefix goes four links at a time, lane by
// lane the same arithmetic as one link after another.
#include <cmath>
#include <cstdint>

#include "engine/instances/KvTrussInstance.h"
#include "engine/math/KvMath.h"
#include "engine/records/KvTruss.h"

namespace Lattix {

using Platform::Vec4;

namespace {

using F4 = KvMath::Simd;

struct Lanes {
    F4 x, y, z;
};

// rsqrt_est with +infinity replaced by 0, then two Newton steps, per lane.
F4 RsqrtRefined(F4 _v) {
    F4 r;
    for (int k = 0; k < 4; ++k) r[k] = KvMath::rsqrt(_v[k]);
    return r;
}

F4 RcpRefined(F4 _v) {
    F4 r;
    for (int k = 0; k < 4; ++k) r[k] = KvMath::rcp(_v[k]);
    return r;
}

// A link whose nodes coincide has no direction: it pushes nothing.
void ZeroWhereDegenerate(Lanes& _impulse, F4 _length) {
    for (int k = 0; k < 4; ++k) {
        if (!(_length[k] > 0.0f)) _impulse.x[k] = _impulse.y[k] = _impulse.z[k] = 0.0f;
    }
}

} // namespace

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

    const int32_t prefix = int32_t(t.simdLinks);
    for (int32_t g = 0; g < prefix; g += 4) {
        uint32_t a[4], b[4];
        F4 wA, wB, rest, k, c;
        Lanes vA, vB, d, P;
        for (int l = 0; l < 4; ++l) {
            const int32_t i = g + l;
            a[l] = nodes[2 * i];
            b[l] = nodes[2 * i + 1];
            wA[l] = imass[a[l]] * iscale;
            wB[l] = iscale * imass[b[l]];
            rest[l] = t.linkLength[i] + linkPlastic[i];
            k[l] = t.linkStiffness[i];
            c[l] = t.linkDamping[i];
            vA.x[l] = v[a[l]].x, vA.y[l] = v[a[l]].y, vA.z[l] = v[a[l]].z;
            vB.x[l] = v[b[l]].x, vB.y[l] = v[b[l]].y, vB.z[l] = v[b[l]].z;
            d.x[l] = p[b[l]].x - p[a[l]].x, d.y[l] = p[b[l]].y - p[a[l]].y, d.z[l] = p[b[l]].z - p[a[l]].z;
            P.x[l] = impulse[i].x, P.y[l] = impulse[i].y, P.z[l] = impulse[i].z;
        }
        // Take back this link's earlier impulse.
        vA.x = P.x * wA + vA.x, vA.y = P.y * wA + vA.y, vA.z = P.z * wA + vA.z;
        vB.x = vB.x - P.x * wB, vB.y = vB.y - P.y * wB, vB.z = vB.z - P.z * wB;

        const F4 lsq = d.z * d.z + (d.x * d.x + d.y * d.y);
        const F4 length = lsq * RsqrtRefined(lsq);
        const F4 inverseLength = RcpRefined(length);
        const Lanes n{d.x * inverseLength, d.y * inverseLength, d.z * inverseLength};
        const Lanes dv{vB.x - vA.x, vB.y - vA.y, vB.z - vA.z};
        const F4 vn = n.z * dv.z + (n.x * dv.x + n.y * dv.y);
        const F4 m = RcpRefined(wA + wB);
        const F4 dl = length - rest;
        const F4 numerator = (-(k * vn)) * dT2 - (c * vn + k * dl) * dT;
        const F4 denominator = c * dT + (dT2 * k + m);
        const F4 lambda = (m * numerator) * RcpRefined(denominator);

        Lanes Pn{n.x * lambda, n.y * lambda, n.z * lambda};
        ZeroWhereDegenerate(Pn, length);
        vA.x = vA.x - Pn.x * wA, vA.y = vA.y - Pn.y * wA, vA.z = vA.z - Pn.z * wA;
        vB.x = vB.x + Pn.x * wB, vB.y = vB.y + Pn.y * wB, vB.z = vB.z + Pn.z * wB;
        for (int l = 0; l < 4; ++l) {
            impulse[g + l] = Vec4{Pn.x[l], Pn.y[l], Pn.z[l], 0.0f};
            v[a[l]] = Vec4{vA.x[l], vA.y[l], vA.z[l], v[a[l]].w};
            v[b[l]] = Vec4{vB.x[l], vB.y[l], vB.z[l], v[b[l]].w};
        }
    }

    // The rest, one at a time with true square roots and divisions.
    const int32_t count = t.LinkCount();
    for (int32_t i = prefix; i < count; ++i) {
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
