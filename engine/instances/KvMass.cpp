/*
 * Reduces two or three point masses to one rigid body: total mass, centre and inertia about that
 * centre. The tensor versions find the centre first, because the tensor sums use offsets from it,
 * while the scalar pair version uses a closed form. Divisions are not guarded, so a zero mass or a
 * pair without length gives values that are not finite, and callers have to test for them.
 */
#include "engine/instances/KvMass.h"

#include "engine/math/KvMath.h"

namespace Lattix {

using Platform::Mat3;
using Platform::Vec3;

namespace {

// Tensor of up to three point masses about their centre, the off-diagonal
// sums negated after summing.
Mat3 Tensor(const Vec3* _p, const float* _m, int _count, const Vec3& _c) {
    float xx = 0.0f, yy = 0.0f, zz = 0.0f, xy = 0.0f, xz = 0.0f, yz = 0.0f;
    for (int i = 0; i < _count; ++i) {
        const Vec3 r = _p[i] - _c;
        xx += _m[i] * (r.y * r.y + r.z * r.z);
        yy += _m[i] * (r.x * r.x + r.z * r.z);
        zz += _m[i] * (r.x * r.x + r.y * r.y);
        xy += _m[i] * r.x * r.y;
        xz += _m[i] * r.x * r.z;
        yz += _m[i] * r.y * r.z;
    }
    xy = -xy;
    xz = -xz;
    yz = -yz;
    return Mat3{{xx, xy, xz}, {xy, yy, yz}, {xz, yz, zz}};
}

void Centre(const Vec3* _p, const float* _m, int _count, float& _mass, float& _im, Vec3& _c) {
    float mass = 0.0f;
    for (int i = 0; i < _count; ++i) mass += _m[i];
    _mass = mass;
    _im = 1.0f / mass;
    Vec3 sum{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < _count; ++i) sum += _p[i] * _m[i];
    _c = sum * _im;
}

} // namespace

void KvMass::Mass2(const Vec3& _p0, const Vec3& _p1, float _m0, float _m1, float& _m, float& _im, Vec3& _c,
                   Mat3& _inertia) {
    const Vec3 p[2] = {_p0, _p1};
    const float m[2] = {_m0, _m1};
    Centre(p, m, 2, _m, _im, _c);
    // Two points on a line have no inertia about that line, so this tensor is singular and no
    // inverse is returned.
    _inertia = Tensor(p, m, 2, _c);
}

void KvMass::Mass2(const Vec3& _p0, const Vec3& _p1, float _m0, float _m1, float& _m, float& _im, Vec3& _c,
                   float& _i, float& _ii) {
    _m = _m0 + _m1;
    _im = 1.0f / (_m0 + _m1);
    _c = (_p0 * _m0 + _p1 * _m1) * _im;
    const Vec3 d = _p1 - _p0;
    const float lsq = d.z * d.z + (d.x * d.x + d.y * d.y);
    // The reduced mass times the squared distance. Masses 1 and 3 at distance 2 give 4 * 3 * 0.25
    // = 3, the same as summing about the centre: 1 * 2.25 + 3 * 0.25.
    _i = lsq * _m0 * _m1 * _im;
    _ii = 1.0f / _i;
}

void KvMass::Mass3(const Vec3& _p0, const Vec3& _p1, const Vec3& _p2, float _m0, float _m1, float _m2, float& _m,
                   float& _im, Vec3& _c, Mat3& _inertia, Mat3& _iinertia) {
    const Vec3 p[3] = {_p0, _p1, _p2};
    const float m[3] = {_m0, _m1, _m2};
    Centre(p, m, 3, _m, _im, _c);
    _inertia = Tensor(p, m, 3, _c);
    // Needs three points with mass that are not on one line; otherwise the tensor is singular.
    _iinertia = KvMath::inverse(_inertia);
}

// The caller zeroes the sums and passes the same centre for each point. Products are subtracted at
// once, so no later negation is needed. Note that `_yz` comes before `_xz`.
void KvMass::Accumulate(const Vec3& _p, const Vec3& _c, float _m, float& _xx, float& _yy, float& _zz, float& _xy,
                        float& _yz, float& _xz) {
    const Vec3 r = _p - _c;
    _xx += (r.y * r.y + r.z * r.z) * _m;
    _yy += (r.x * r.x + r.z * r.z) * _m;
    _zz += (r.x * r.x + r.y * r.y) * _m;
    _xy -= r.y * (r.x * _m);
    _yz -= r.z * (r.y * _m);
    _xz -= r.x * _m * r.z;
}

} // namespace Lattix
