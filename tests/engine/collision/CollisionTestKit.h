#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/collision/KvEpa.h"
#include "engine/containers/KvHandle.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace CollisionTestKit {

using Platform::Vec3;
using Platform::Vec4;

// Floats compared as bit patterns.
inline uint32_t Bits(float _x) { return std::bit_cast<uint32_t>(_x); }

using Platform::Dot;
using Platform::Length;
inline Vec3 Sub(const Vec3& _a, const Vec3& _b) { return {_a.x - _b.x, _a.y - _b.y, _a.z - _b.z}; }
inline Vec3 Add(const Vec3& _a, const Vec3& _b) { return {_a.x + _b.x, _a.y + _b.y, _a.z + _b.z}; }
inline Vec3 Mul(const Vec3& _a, float _s) { return {_a.x * _s, _a.y * _s, _a.z * _s}; }

inline ::testing::AssertionResult Near(const Vec3& _a, const Vec3& _b, float _tolerance) {
    if (Length(Sub(_a, _b)) <= _tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << _a.x << ", " << _a.y << ", " << _a.z << ") vs (" << _b.x << ", "
                                         << _b.y << ", " << _b.z << ")";
}

// The corners of the box [-h, h]^3 around `_centre`, w = 1.
inline std::vector<Vec4> Cube(const Vec3& _centre, float _h) {
    std::vector<Vec4> r;
    for (int i = 0; i < 8; ++i) {
        r.push_back({_centre.x + ((i & 1) ? _h : -_h), _centre.y + ((i & 2) ? _h : -_h),
                     _centre.z + ((i & 4) ? _h : -_h), 1.0f});
    }
    return r;
}

// Points spread evenly over the unit sphere around `_centre`.
inline std::vector<Vec4> Sphere(const Vec3& _centre, float _radius, int _count) {
    std::vector<Vec4> r;
    for (int i = 0; i < _count; ++i) {
        const float z = 1.0f - 2.0f * (float(i) + 0.5f) / float(_count);
        const float ring = std::sqrt(1.0f - z * z);
        const float phi = float(i) * 2.3999632f;
        r.push_back({_centre.x + _radius * ring * std::cos(phi), _centre.y + _radius * ring * std::sin(phi),
                     _centre.z + _radius * z, 1.0f});
    }
    return r;
}

// A support mapping that counts its calls and, from call `failAt` on, names no vertex, as a
// point set whose dot products have turned NaN would.
template <class T> struct Failing {
    T inner;
    uint32_t failAt; // 0: never
    mutable uint32_t calls = 0;

    uint32_t Support(const Vec3& _dir) const {
        ++calls;
        if (failAt != 0 && calls >= failAt) return Lattix::KvNone;
        return inner.Support(_dir);
    }
    Vec3 Vertex(uint32_t _i) const { return inner.Vertex(_i); }
};

// The half-edge mesh is closed and consistent and the queue holds every face, nearest first.
inline void ExpectWellFormed(const Lattix::KvEpa& _epa) {
    const Lattix::KvEpa::Edge* e = _epa.edges();
    for (uint32_t i = 0; i < _epa.ecount; ++i) {
        const auto& x = e[i];
        ASSERT_LT(x.twin, _epa.ecount);
        ASSERT_LT(x.next, _epa.ecount);
        EXPECT_EQ(e[x.twin].twin, i) << i;
        EXPECT_EQ(e[x.twin].p0, x.p1) << i;
        EXPECT_EQ(e[x.twin].p1, x.p0) << i;
        EXPECT_EQ(e[x.next].p0, x.p1) << i;
        EXPECT_EQ(e[x.next].face, x.face) << i;
        EXPECT_EQ(e[e[x.next].next].next, i) << i;
        EXPECT_NE(e[x.twin].face, x.face) << i;
    }
    std::vector<int> seen(_epa.fcount, 0);
    for (uint32_t k = 0; k < _epa.fcount; ++k) {
        const auto& f = _epa.faces()[k];
        EXPECT_EQ(e[f.e0].face, k);
        EXPECT_EQ(e[f.e0].next, f.e1);
        EXPECT_EQ(e[f.e1].next, f.e2);
        ASSERT_LT(_epa.queue[k], _epa.fcount);
        ++seen[_epa.queue[k]];
        if (k > 0) {
            EXPECT_GE(_epa.faces()[_epa.queue[k - 1]].d, _epa.faces()[_epa.queue[k]].d);
        }
    }
    for (uint32_t k = 0; k < _epa.fcount; ++k) EXPECT_EQ(seen[k], 1) << "face " << k << " queued once";
}

// Every vertex lies on or behind every face plane.
inline void ExpectConvex(const Lattix::KvEpa& _epa, float _tolerance) {
    for (uint32_t k = 0; k < _epa.fcount; ++k) {
        const auto& f = _epa.faces()[k];
        for (uint32_t i = 0; i < _epa.pcount; ++i) {
            EXPECT_LE(Dot(f.n, _epa.points()[i].p) + f.d, _tolerance) << "face " << k << " point " << i;
        }
    }
}

} // namespace CollisionTestKit
