#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Bounds.h"
#include "platform/base/Color.h"
#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"
#include "platform/base/VertexAttribute.h"

namespace Platform {

// What a raw vertex write may skip. The values are bit flags and may be combined.
enum class MeshUpdateFlags : uint32_t {
    Default = 0,
    DontValidateIndices = 1,
    DontResetBoneBounds = 2,
    DontNotifyMeshUsers = 4,
    DontRecalculateBounds = 8,
};

constexpr MeshUpdateFlags operator|(MeshUpdateFlags _a, MeshUpdateFlags _b) {
    return static_cast<MeshUpdateFlags>(static_cast<uint32_t>(_a) | static_cast<uint32_t>(_b));
}
constexpr bool HasFlag(MeshUpdateFlags _flags, MeshUpdateFlags _flag) {
    return (static_cast<uint32_t>(_flags) & static_cast<uint32_t>(_flag)) != 0;
}

// How the indices of a sub-mesh join vertices: three per triangle, two per line,
// a connected line through all of them, or single points.
enum class MeshTopology { Triangles, Lines, LineStrip, Points };

// Bytes per index as the GPU stores them; 16-bit indices reach vertices 0..65535 only.
enum class IndexFormat { UInt16, UInt32 };

// One sub-mesh: its range in the mesh's index data and its topology. Each
// sub-mesh is drawn with the material of the same slot.
struct SubMeshDescriptor {
    int indexStart = 0;
    int indexCount = 0;
    MeshTopology topology = MeshTopology::Triangles;

    bool operator==(const SubMeshDescriptor&) const = default;
};

// A mesh on the CPU: vertices in up to four streams of raw bytes, each stream an
// array of fixed-size vertex records whose layout the attribute descriptors
// define; index lists per sub-mesh; and a bounding box. The physics skinning
// reads and writes the streams directly; renderers upload what changed since
// they last looked (the version stamps below). std only, so every layer may use it.
//
// Faults (a size that does not match the vertex count, an index out of range, a
// bad descriptor) are logged as errors and the call changes nothing.
class Mesh {
public:
    static constexpr int MaxStreams = 4;

    Mesh();
    explicit Mesh(std::string _name);
    // The same data under a new identity: a copy is a different mesh to the GPU.
    Mesh(const Mesh& _other);
    // Takes _other's data; keeps this mesh's identity; every part counts as changed.
    Mesh& operator=(const Mesh& _other);

    std::string name;

    // Unique for the life of the process, never reused.
    uint64_t id() const { return m_id; }

    // Marks the mesh as rewritten often, so renderers keep its buffers writable.
    void MarkDynamic() { m_dynamic = true; }
    bool isDynamic() const { return m_dynamic; }

    // --- Layout ---

    int vertexCount() const { return m_vertexCount; }
    // Sets the vertex count and the attributes. Attributes kept from the old layout
    // keep their values (converted when their format changes); new ones start at
    // zero. Refused for a dimension outside 1..4, a stream outside 0..3, an
    // attribute named twice, an attribute whose size is not a multiple of 4 bytes,
    // a negative count, or a count below what the indices reference.
    bool SetVertexBufferParams(int _vertexCount, std::span<const VertexAttributeDescriptor> _layout);
    // The attributes present, in attribute order.
    std::vector<VertexAttributeDescriptor> GetVertexAttributes() const;
    bool HasVertexAttribute(VertexAttribute _attribute) const;
    // Float32 for an absent attribute.
    VertexAttributeFormat GetVertexAttributeFormat(VertexAttribute _attribute) const;
    // 0 for an absent attribute.
    int GetVertexAttributeDimension(VertexAttribute _attribute) const;
    // -1 for an absent attribute.
    int GetVertexAttributeStream(VertexAttribute _attribute) const;
    // Byte offset inside a vertex record of its stream; -1 for an absent attribute.
    int GetVertexAttributeOffset(VertexAttribute _attribute) const;
    // Streams in use: the highest stream of any attribute plus one (0 without attributes).
    int vertexBufferCount() const;
    // Bytes per vertex record in _stream; 0 for a stream without attributes.
    int GetVertexBufferStride(int _stream) const;

    // --- Raw stream bytes ---

    // vertexCount() * GetVertexBufferStride(_stream) bytes; empty for an unused stream.
    std::span<const uint8_t> GetVertexData(int _stream) const;
    // Copies _count vertex records from the start of _data over vertices
    // _meshBufferStart.. of _stream. Bounds are recomputed when the stream holds the
    // positions, unless _flags has DontRecalculateBounds. Indices are never touched
    // by a vertex write, so the other flags change nothing here.
    bool SetVertexBufferData(std::span<const uint8_t> _data, int _meshBufferStart, int _count, int _stream,
                             MeshUpdateFlags _flags = MeshUpdateFlags::Default);

    // --- Attribute arrays ---
    // Setting positions sets the vertex count (other attributes are kept, cut or
    // padded with zero; refused while the indices reach a vertex beyond the new
    // count, so a rebuild with fewer vertices starts with Clear); the other
    // setters need an array of vertexCount() entries.
    // An attribute that is absent is added as 32-bit floats in stream 0; an empty
    // array takes the attribute out. Positions also recompute the bounds.

    bool SetVertices(std::span<const Vec3> _positions);
    std::vector<Vec3> GetVertices() const;
    bool SetNormals(std::span<const Vec3> _normals);
    std::vector<Vec3> GetNormals() const;
    bool SetTangents(std::span<const Vec4> _tangents);
    std::vector<Vec4> GetTangents() const;
    bool SetColors(std::span<const Color> _colors);
    std::vector<Color> GetColors() const;
    // _channel 0 or 1.
    bool SetUVs(int _channel, std::span<const Vec2> _uvs);
    std::vector<Vec2> GetUVs(int _channel) const;

    // One attribute of one vertex in any format, as four floats (missing
    // components read 0, except w, which reads 1); the write converts back.
    Vec4 ReadAttribute(VertexAttribute _attribute, int _vertex) const;
    void WriteAttribute(VertexAttribute _attribute, int _vertex, Vec4 _value);

    // --- Indices ---

    IndexFormat indexFormat() const { return m_indexFormat; }
    // Refused for UInt16 while an index above 65535 is stored.
    bool setIndexFormat(IndexFormat _format);
    int subMeshCount() const { return static_cast<int>(m_subMeshes.size()); }
    // New sub-meshes start empty (triangles); dropped ones lose their indices.
    void setSubMeshCount(int _count);
    SubMeshDescriptor GetSubMesh(int _subMesh) const;
    MeshTopology GetTopology(int _subMesh) const { return GetSubMesh(_subMesh).topology; }
    // Replaces the indices of _subMesh. Refused when an index is not below
    // vertexCount() or does not fit the index format, when the count does not
    // suit the topology (a multiple of 3 for triangles, of 2 for lines), or for a
    // sub-mesh that does not exist.
    bool SetIndices(std::span<const uint32_t> _indices, MeshTopology _topology, int _subMesh = 0);
    bool SetTriangles(std::span<const uint32_t> _triangles, int _subMesh = 0) {
        return SetIndices(_triangles, MeshTopology::Triangles, _subMesh);
    }
    std::vector<uint32_t> GetIndices(int _subMesh) const;
    // Every sub-mesh's indices, each at its indexStart.
    std::span<const uint32_t> indexData() const { return m_indices; }

    // --- Bounds ---

    const Bounds& bounds() const { return m_bounds; }
    void setBounds(const Bounds& _bounds) { m_bounds = _bounds; }
    // The box of the positions (NaN components skipped); a zero box without vertices.
    void RecalculateBounds();

    // No vertices and one empty sub-mesh; with _keepVertexLayout the attributes stay.
    void Clear(bool _keepVertexLayout = true);

    // --- Change stamps for renderers ---
    // Each grows whenever its part changes; equal stamps mean unchanged data.

    uint64_t layoutVersion() const { return m_layoutStamp; }
    uint64_t streamVersion(int _stream) const;
    uint64_t indexVersion() const { return m_indexStamp; }

private:
    struct Slot {
        bool present = false;
        VertexAttributeFormat format = VertexAttributeFormat::Float32;
        int dimension = 0;
        int stream = -1;
        int offset = -1;
    };

    const Slot& slot(VertexAttribute _attribute) const { return m_slots[static_cast<int>(_attribute)]; }
    // Rebuilds the streams for a new count and set of attributes, keeping values.
    void Relayout(int _vertexCount, const std::array<Slot, VertexAttributeCount>& _slots);
    // Makes _attribute present with 32-bit floats of _dimension in stream 0 (or as
    // it is when already present), or takes it out when _count is 0.
    bool PrepareAttribute(VertexAttribute _attribute, int _dimension, std::size_t _count, const char* _what);
    template <class T, class Read> std::vector<T> Collect(VertexAttribute _attribute, Read _read) const;
    uint32_t MaxIndex() const;
    uint64_t Stamp() { return ++m_changes; }
    void TouchStreamOf(VertexAttribute _attribute);

    uint64_t m_id;
    bool m_dynamic = false;
    int m_vertexCount = 0;
    std::array<Slot, VertexAttributeCount> m_slots{};
    std::array<int, MaxStreams> m_strides{};
    std::array<std::vector<uint8_t>, MaxStreams> m_streams;
    IndexFormat m_indexFormat = IndexFormat::UInt16;
    std::vector<uint32_t> m_indices;
    std::vector<SubMeshDescriptor> m_subMeshes{SubMeshDescriptor{}};
    Bounds m_bounds;

    uint64_t m_changes = 0;
    uint64_t m_layoutStamp = 0;
    std::array<uint64_t, MaxStreams> m_streamStamps{};
    uint64_t m_indexStamp = 0;
};

} // namespace Platform
