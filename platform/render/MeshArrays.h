#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Mesh.h"
#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"

namespace Platform {

// The lists a mesh is built from in code (primitives, terrain, grass, ribbons,
// debug lines): they replace a mesh's whole contents at once, one sub-mesh of
// the given topology, with 32-bit indices once the vertices need them. An empty
// list leaves its attribute out.
struct MeshArrays {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    MeshTopology topology = MeshTopology::Triangles;

    void WriteTo(Mesh& _mesh) const;
    std::shared_ptr<Mesh> Make(std::string _name) const;
};

} // namespace Platform
