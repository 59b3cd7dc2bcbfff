/*
 * Replaces a mesh's contents with the lists held here; Make does the same on a new mesh.
 */
#include "platform/render/MeshArrays.h"

namespace Platform {

void MeshArrays::WriteTo(Mesh& _mesh) const {
    _mesh.Clear();
    // 65535 vertices need indices up to 65534 and stay 16-bit; one more switches to 32-bit.
    _mesh.setIndexFormat(positions.size() > 0xFFFFu ? IndexFormat::UInt32 : IndexFormat::UInt16);
    _mesh.SetVertices(positions);
    _mesh.SetNormals(normals);
    _mesh.SetColors(colors);
    _mesh.SetUVs(0, uvs);
    _mesh.SetIndices(indices, topology);
}

std::shared_ptr<Mesh> MeshArrays::Make(std::string _name) const {
    auto mesh = std::make_shared<Mesh>(std::move(_name));
    WriteTo(*mesh);
    return mesh;
}

} // namespace Platform
