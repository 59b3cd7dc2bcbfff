#pragma once

#include <cmath>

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
    static float Min(float _x, float _y) { return (_y < _x || std::isnan(_x)) ? _y : _x; }
    static float Max(float _x, float _y) { return (_y > _x || std::isnan(_x)) ? _y : _x; }
    static Platform::Vec4 Min(const Platform::Vec4& _a, const Platform::Vec4& _b) {
        return {Min(_a.x, _b.x), Min(_a.y, _b.y), Min(_a.z, _b.z), Min(_a.w, _b.w)};
    }
    static Platform::Vec4 Max(const Platform::Vec4& _a, const Platform::Vec4& _b) {
        return {Max(_a.x, _b.x), Max(_a.y, _b.y), Max(_a.z, _b.z), Max(_a.w, _b.w)};
    }
};

} // namespace Lattix
