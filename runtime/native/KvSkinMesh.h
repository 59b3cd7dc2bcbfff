#pragma once

#include "engine/api/IKvSkinMesh.h"
#include "platform/base/Mesh.h"

// A render mesh as the core's skin stream reads and writes it. Holds the mesh
// for one call; the stream write goes through the mesh's raw stream write.
class KvSkinMesh final : public Lattix::IKvSkinMesh {
public:
    // `_mesh` may be written only through a non-const adapter.
    explicit KvSkinMesh(const Platform::Mesh& _mesh) : m_mesh(_mesh), m_writable(nullptr) {}
    explicit KvSkinMesh(Platform::Mesh& _mesh) : m_mesh(_mesh), m_writable(&_mesh) {}

    bool IsReadable() const override { return true; }
    int32_t VertexCount() const override { return m_mesh.vertexCount(); }
    bool HasAttribute(Attribute _attribute) const override { return m_mesh.HasVertexAttribute(Convert(_attribute)); }
    bool IsFloat32(Attribute _attribute) const override;
    int32_t Dimension(Attribute _attribute) const override;
    int32_t Stream(Attribute _attribute) const override;
    int32_t Offset(Attribute _attribute) const override;
    int32_t Stride(int32_t _stream) const override { return m_mesh.GetVertexBufferStride(_stream); }
    std::span<const uint8_t> StreamData(int32_t _stream) const override { return m_mesh.GetVertexData(_stream); }
    void WriteStream(int32_t _stream, std::span<const uint8_t> _data, uint32_t _flags) override;
    void SetBounds(const Platform::Vec3& _center, const Platform::Vec3& _extents) override;

private:
    static Platform::VertexAttribute Convert(Attribute _attribute);

    const Platform::Mesh& m_mesh;
    Platform::Mesh* m_writable;
};
