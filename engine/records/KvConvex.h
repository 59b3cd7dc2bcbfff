#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/records/KvBox.h"
#include "engine/records/KvRecordLife.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// A convex point set in its object's frame.
struct KvConvex {
    uint32_t ID;
    KvArray<Platform::Vec4> position; // w = 1
    float margin;
    Platform::Vec3 centre; // box of the points stored by the last SetVertices
    Platform::Vec3 size;
    KvRecordLife life;

    void AllocateVertices(int32_t _count) { position.Resize(_count); }

    // The box is kept up to date like a mesh's: without it a convex body's
    // object box would be a point and a spinning body could fall asleep.
    void SetVertices(const Platform::Vec3* _positions, int32_t _offset, int32_t _count) {
        for (int32_t i = 0; i < _count; ++i) {
            position[_offset + i] = Platform::Vec4{_positions[i].x, _positions[i].y, _positions[i].z, 1.0f};
        }
        KvBoxOfPoints(position.Ptr + _offset, _count, centre, size);
    }

    void GetVertices(Platform::Vec3* _positions, int32_t _offset, int32_t _count) const {
        for (int32_t i = 0; i < _count; ++i) {
            const Platform::Vec4& p = position[_offset + i];
            _positions[i] = Platform::Vec3{p.x, p.y, p.z};
        }
    }

    void Dispose() { position.Dispose(); }
};

} // namespace Lattix
