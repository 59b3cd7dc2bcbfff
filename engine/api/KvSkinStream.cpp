/*
 * Carries skinned vertices between an engine mesh and a skin instance through a private copy of
 * one vertex stream. Attach checks the mesh's layout, copies the stream and records its stride and
 * offsets in the skin; Upload later sends that copy back with new bounds. Both find the skin by
 * world and object ID and answer false when it is missing.
 */
#include "engine/api/KvSkinStream.h"

#include <cstring>

#include "engine/world/KvApiLookup.h"
#include "engine/containers/KvMemory.h"
#include "engine/instances/KvSkinInstance.h"

namespace Lattix {

namespace {

// Whether `_bytes` bytes at `_offset` lie inside a record of `_stride` bytes.
bool Fits(int32_t _offset, int32_t _bytes, int32_t _stride) {
    // The sum is taken in 64 bits so that a large offset cannot wrap. In a 40-byte record, a
    // 16-byte tangent fits at offset 24 but not at 28.
    return _offset >= 0 && int64_t(_offset) + _bytes <= int64_t(_stride);
}

} // namespace

KvSkinInstance* KvSkinStream::Skin(int32_t _worldID, int32_t _objectID) {
    KvWorld* w = FindWorld(_worldID);
    if (!w) return nullptr;
    KvObject* o = FindObject(w, _objectID);
    if (!o) return nullptr;
    return FindInstance(w->skins, int32_t(o->skinID));
}

bool KvSkinStream::Float32(const IKvSkinMesh& _mesh, IKvSkinMesh::Attribute _a, int32_t _minDimension,
                           int32_t _stream) {
    return _mesh.HasAttribute(_a) && _mesh.IsFloat32(_a) && _mesh.Dimension(_a) >= _minDimension &&
           _mesh.Stream(_a) == _stream;
}

bool KvSkinStream::Attach(int32_t _worldID, int32_t _objectID, const IKvSkinMesh* _mesh) {
    KvSkinInstance* skin = Skin(_worldID, _objectID);
    if (!skin || !_mesh || !_mesh->IsReadable()) return false;
    const int32_t count = _mesh->VertexCount();
    // The copy holds one record for each skin vertex, so the counts must match exactly.
    if (count == 0 || count != skin->positions.Length) return false;
    const int32_t s = _mesh->Stream(IKvSkinMesh::Position);
    if (s < 0) return false;
    // Only one stream is copied, so normals, and tangents if present, must share the stream of the
    // positions.
    if (!Float32(*_mesh, IKvSkinMesh::Position, 3, s) || !Float32(*_mesh, IKvSkinMesh::Normal, 3, s)) return false;
    const bool tangent = _mesh->HasAttribute(IKvSkinMesh::Tangent);
    if (tangent && !(Float32(*_mesh, IKvSkinMesh::Tangent, 4, s) && _mesh->Dimension(IKvSkinMesh::Tangent) == 4)) {
        return false;
    }
    if (_mesh->Dimension(IKvSkinMesh::Normal) != 3) return false;
    const int32_t stride = _mesh->Stride(s);
    const int32_t position = _mesh->Offset(IKvSkinMesh::Position);
    const int32_t normal = _mesh->Offset(IKvSkinMesh::Normal);
    const int32_t tangentOffset = tangent ? _mesh->Offset(IKvSkinMesh::Tangent) : -1;
    // The blend writes these fields of every record: they must lie inside it.
    if (!Fits(position, 12, stride) || !Fits(normal, 12, stride) || (tangent && !Fits(tangentOffset, 16, stride))) {
        return false;
    }
    const std::span<const uint8_t> data = _mesh->StreamData(s);
    const int64_t bytes = int64_t(count) * int64_t(stride);
    // The size must be exact, as memcpy below reads `count` times `stride` bytes.
    if (int64_t(data.size()) != bytes) return false;

    uint8_t* copy = static_cast<uint8_t*>(KvMemory::Allocate(std::size_t(bytes)));
    std::memcpy(copy, data.data(), std::size_t(bytes));
    // All checks are over and the new copy is filled before the old one is freed, so a refused
    // mesh leaves the earlier copy in place.
    if (skin->stream) KvMemory::Free(skin->stream);
    skin->stream = copy;
    skin->streamBytes = int32_t(bytes);
    skin->streamIndex = s;
    skin->streamStride = stride;
    skin->streamPosition = position;
    skin->streamNormal = normal;
    // -1 records that the stream has no tangents.
    skin->streamTangent = tangentOffset;
    return true;
}

bool KvSkinStream::Upload(int32_t _worldID, int32_t _objectID, IKvSkinMesh* _mesh) {
    KvSkinInstance* skin = Skin(_worldID, _objectID);
    if (!skin || !skin->stream || !_mesh) return false;
    // Not blended yet counts as success, with nothing written to the mesh.
    if (!skin->blended) return true;
    _mesh->WriteStream(skin->streamIndex, std::span<const uint8_t>(skin->stream, std::size_t(skin->streamBytes)),
                       UploadFlags);
    const Platform::Vec3 mn = skin->boundsMin, mx = skin->boundsMax;
    // A blend that moved no vertex leaves an inverted box: the mesh keeps its bounds.
    if (mn.x <= mx.x && mn.y <= mx.y && mn.z <= mx.z) {
        const Platform::Vec3 size = mx - mn;
        // SetBounds gets centre and half size: an axis from 2 to 6 gives 4 and 2.
        _mesh->SetBounds(mn + size * 0.5f, size * 0.5f);
    }
    return true;
}

} // namespace Lattix
