#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/records/KvRecordLife.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

// A static triangle mesh in its object's frame.
struct KvMesh {
    uint32_t ID;
    KvArray<Platform::Vec4> position; // w = 1
    KvArray<Platform::Vec4> normal;   // w = 0
    KvArray<Platform::Vec4> tangent;  // direction and handedness; empty without tangents
    KvArray<uint32_t> faceVertices;   // three per face
    KvArray<uint32_t> faceMatter;     // one per face
    Platform::Vec3 centre;            // box of the positions stored by the last SetVertices
    Platform::Vec3 size;
    KvRecordLife life;

    int32_t VertexCount() const { return position.Length; }
    int32_t FaceCount() const { return faceMatter.Length; }
    bool HasTangents() const { return tangent.Length != 0; }

    void AllocateVertices(int32_t _count);
    void AllocateFaces(int32_t _count);
    // `_tangents` may be null; when given they are stored and the tangent array
    // sized to the vertex count.
    void SetVertices(const Platform::Vec3* _positions, const Platform::Vec3* _normals, const Platform::Vec4* _tangents,
                     int32_t _offset, int32_t _count);
    void GetVertices(Platform::Vec3* _positions, Platform::Vec3* _normals, Platform::Vec4* _tangents, int32_t _offset,
                     int32_t _count) const;
    void SetFaces(const uint32_t* _vertices, const uint32_t* _matter, int32_t _offset, int32_t _count);
    void GetFaces(uint32_t* _vertices, uint32_t* _matter, int32_t _offset, int32_t _count) const;
    void Dispose();
};

} // namespace Lattix
