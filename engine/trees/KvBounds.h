#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/base/Vec4.h"

namespace Lattix {

// A closed axis-aligned box. Overlap and volume read x, y, z only; w is carried
// through margins and merges but never tested.
struct KvBounds {
    Platform::Vec4 min;
    Platform::Vec4 max;

    KvBounds() = default;
    KvBounds(float _minX, float _minY, float _minZ, float _minW, float _maxX, float _maxY, float _maxZ, float _maxW)
        : min{_minX, _minY, _minZ, _minW}, max{_maxX, _maxY, _maxZ, _maxW} {}

    // Touching boxes overlap.
    static bool Overlap(const KvBounds& _a, const KvBounds& _b) {
        return _a.min.x <= _b.max.x && _b.min.x <= _a.max.x && _a.min.y <= _b.max.y && _b.min.y <= _a.max.y &&
               _a.min.z <= _b.max.z && _b.min.z <= _a.max.z;
    }

    static float VolumeOf(const KvBounds& _box) {
        return ((_box.max.x - _box.min.x) * (_box.max.y - _box.min.y)) * (_box.max.z - _box.min.z);
    }

    // The box holding `_a` and both corners of `_b`, all four components; where
    // one side is NaN the other side's value wins.
    static KvBounds Enclose(const KvBounds& _a, const KvBounds& _b) {
        KvBounds r;
        r.min = Min(_a.min, Min(_b.min, _b.max));
        r.max = Max(_a.max, Max(_b.min, _b.max));
        return r;
    }

    // The box grown by `_margin` on every side, w included.
    static KvBounds Fatten(const KvBounds& _box, float _margin) {
        KvBounds r;
        r.min = {_box.min.x - _margin, _box.min.y - _margin, _box.min.z - _margin, _box.min.w - _margin};
        r.max = {_box.max.x + _margin, _box.max.y + _margin, _box.max.z + _margin, _box.max.w + _margin};
        return r;
    }

    // Both corners of `_inner` lie inside `_outer` on x, y and z, bounds included.
    static bool Contains(const KvBounds& _outer, const KvBounds& _inner) {
        return _outer.min.x <= _inner.min.x && _outer.min.y <= _inner.min.y && _outer.min.z <= _inner.min.z &&
               _inner.max.x <= _outer.max.x && _inner.max.y <= _outer.max.y && _inner.max.z <= _outer.max.z;
    }

private:
    using Lanes = float __attribute__((vector_size(16)));
    using LaneTest = std::int32_t __attribute__((vector_size(16)));

    // Per component (b < a or a is NaN) ? b : a, four at once: a selection, so
    // the bits are one side's or the other's.
    static Platform::Vec4 Min(const Platform::Vec4& _a, const Platform::Vec4& _b) {
        const Lanes a = std::bit_cast<Lanes>(_a), b = std::bit_cast<Lanes>(_b);
        const LaneTest takeB = (b < a) | (a != a);
        return std::bit_cast<Platform::Vec4>(takeB ? b : a);
    }
    static Platform::Vec4 Max(const Platform::Vec4& _a, const Platform::Vec4& _b) {
        const Lanes a = std::bit_cast<Lanes>(_a), b = std::bit_cast<Lanes>(_b);
        const LaneTest takeB = (b > a) | (a != a);
        return std::bit_cast<Platform::Vec4>(takeB ? b : a);
    }
};

} // namespace Lattix
