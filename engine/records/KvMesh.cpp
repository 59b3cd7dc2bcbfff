/*
 * Stores and returns blocks of a triangle mesh's vertices and faces, converting between the
 * caller's 3-vectors and the stored 4-vectors. The Allocate calls set the array lengths and must
 * come before the Set calls, which write into existing elements at an offset. SetVertices also
 * recomputes the box that KvShape::ResourceBounds reads.
 */
#include "engine/records/KvMesh.h"

#include "engine/records/KvBox.h"

namespace Lattix {

void KvMesh::AllocateVertices(int32_t _count) {
    position.Resize(_count);
    normal.Resize(_count);
}

void KvMesh::AllocateFaces(int32_t _count) {
    faceVertices.Resize(3 * _count);
    faceMatter.Resize(_count);
}

void KvMesh::SetVertices(const Platform::Vec3* _positions, const Platform::Vec3* _normals,
                         const Platform::Vec4* _tangents, int32_t _offset, int32_t _count) {
    for (int32_t i = 0; i < _count; ++i) {
        position[_offset + i] = Platform::Vec4{_positions[i].x, _positions[i].y, _positions[i].z, 1.0f};
        normal[_offset + i] = Platform::Vec4{_normals[i].x, _normals[i].y, _normals[i].z, 0.0f};
    }
    // AllocateVertices leaves the tangents alone; they get their storage here, sized to the whole
    // vertex array even when the block is smaller.
    if (_tangents) {
        tangent.Resize(normal.Length);
        tangent.Write(_offset, _tangents, _count);
    }
    KvBoxOfPoints(position.Ptr + _offset, _count, centre, size);
}

void KvMesh::GetVertices(Platform::Vec3* _positions, Platform::Vec3* _normals, Platform::Vec4* _tangents,
                         int32_t _offset, int32_t _count) const {
    for (int32_t i = 0; i < _count; ++i) {
        const Platform::Vec4& p = position[_offset + i];
        const Platform::Vec4& n = normal[_offset + i];
        _positions[i] = Platform::Vec3{p.x, p.y, p.z};
        _normals[i] = Platform::Vec3{n.x, n.y, n.z};
    }
    // Without stored tangents the caller's buffer is left untouched.
    if (_tangents && HasTangents()) tangent.Read(_offset, _tangents, _count);
}

void KvMesh::SetFaces(const uint32_t* _vertices, const uint32_t* _matter, int32_t _offset, int32_t _count) {
    // Offsets count faces: offset 2 and count 4 fill vertex entries 6 to 17 and matter entries 2
    // to 5.
    faceVertices.Write(3 * _offset, _vertices, 3 * _count);
    faceMatter.Write(_offset, _matter, _count);
}

void KvMesh::GetFaces(uint32_t* _vertices, uint32_t* _matter, int32_t _offset, int32_t _count) const {
    faceVertices.Read(3 * _offset, _vertices, 3 * _count);
    faceMatter.Read(_offset, _matter, _count);
}

void KvMesh::Dispose() {
    position.Dispose();
    normal.Dispose();
    tangent.Dispose();
    faceVertices.Dispose();
    faceMatter.Dispose();
}

} // namespace Lattix
