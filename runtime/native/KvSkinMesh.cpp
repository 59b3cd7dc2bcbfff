/*
 * Answers vertex layout queries by translating the core's attribute to the platform's and asking
 * the mesh. Writes go through m_writable, which is null when the adapter was built from a const
 * mesh, so they then silently do nothing.
 */
#include "runtime/native/KvSkinMesh.h"

using Platform::VertexAttribute;

VertexAttribute KvSkinMesh::Convert(Attribute _attribute) {
    switch (_attribute) {
    case Normal:
        return VertexAttribute::Normal;
    case Tangent:
        return VertexAttribute::Tangent;
    case Position:
        break;
    }
    // Position leaves the switch to land here, as would a value outside the enum.
    return VertexAttribute::Position;
}

bool KvSkinMesh::IsFloat32(Attribute _attribute) const {
    return m_mesh.GetVertexAttributeFormat(Convert(_attribute)) == Platform::VertexAttributeFormat::Float32;
}

int32_t KvSkinMesh::Dimension(Attribute _attribute) const {
    return m_mesh.GetVertexAttributeDimension(Convert(_attribute));
}

int32_t KvSkinMesh::Stream(Attribute _attribute) const { return m_mesh.GetVertexAttributeStream(Convert(_attribute)); }

int32_t KvSkinMesh::Offset(Attribute _attribute) const { return m_mesh.GetVertexAttributeOffset(Convert(_attribute)); }

void KvSkinMesh::WriteStream(int32_t _stream, std::span<const uint8_t> _data, uint32_t _flags) {
    if (!m_writable) return;
    const int stride = m_mesh.GetVertexBufferStride(_stream);
    // Guards the division below against a zero stride.
    if (stride <= 0) return;
    // The byte size becomes a count of whole vertices: 96 bytes at stride 24 give 4, and so do
    // 100.
    m_writable->SetVertexBufferData(_data, 0, static_cast<int>(_data.size()) / stride, _stream,
                                    static_cast<Platform::MeshUpdateFlags>(_flags));
}

void KvSkinMesh::SetBounds(const Platform::Vec3& _center, const Platform::Vec3& _extents) {
    if (m_writable) m_writable->setBounds(Platform::Bounds{_center, _extents});
}
