#include <array>
#include <unordered_map>

#include "platform/base/Mesh.h"
#include "runtime/design/KvTrussDesigner.h"

namespace {

// Vertices whose squared distance is below this are one node.
constexpr float WeldDistanceSquared = 9.9999994e-11f;

// For each vertex its welded position's place among `_welded`, which gets
// every position not within the weld distance of an earlier one.
std::vector<int32_t> Weld(const std::vector<Platform::Vec3>& _vertices, std::vector<Platform::Vec3>& _welded) {
    std::vector<int32_t> place(_vertices.size());
    for (std::size_t v = 0; v < _vertices.size(); ++v) {
        std::size_t k = 0;
        while (k < _welded.size() && !(Platform::LengthSquared(_vertices[v] - _welded[k]) < WeldDistanceSquared)) ++k;
        if (k == _welded.size()) _welded.push_back(_vertices[v]);
        place[v] = static_cast<int32_t>(k);
    }
    return place;
}

uint64_t EdgeKey(int32_t _from, int32_t _to) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(_from)) << 32) | static_cast<uint32_t>(_to);
}

} // namespace

void KvTrussDesigner::CreateFromMesh(const Platform::Mesh& _mesh) {
    const std::vector<Platform::Vec3> vertices = _mesh.GetVertices();
    std::vector<Platform::Vec3> welded;
    const std::vector<int32_t> weldedPlace = Weld(vertices, welded);

    const auto base = static_cast<int32_t>(nodes.size());
    for (const Platform::Vec3& position : welded) CreateNode(position, 1.0f);

    // Triangles of every sub-mesh in order, as node triples; a triangle that
    // welds into a line or a point would be a face without area and links of
    // no length, so it is left out.
    std::vector<std::array<int32_t, 3>> triangles;
    for (int s = 0; s < _mesh.subMeshCount(); ++s) {
        if (_mesh.GetTopology(s) != Platform::MeshTopology::Triangles) continue;
        const std::vector<uint32_t> indices = _mesh.GetIndices(s);
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            std::array<int32_t, 3> t{};
            bool inside = true;
            for (int c = 0; c < 3; ++c) {
                inside = inside && indices[i + c] < vertices.size();
                if (inside) t[c] = base + weldedPlace[indices[i + c]];
            }
            if (inside && t[0] != t[1] && t[1] != t[2] && t[2] != t[0]) triangles.push_back(t);
        }
    }

    // An edge gets its link at the last triangle that has it either way round:
    // skipped wherever a later triangle has it reversed.
    std::unordered_map<uint64_t, std::size_t> lastWithEdge;
    for (std::size_t t = 0; t < triangles.size(); ++t)
        for (int e = 0; e < 3; ++e) lastWithEdge[EdgeKey(triangles[t][e], triangles[t][(e + 1) % 3])] = t;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (int e = 0; e < 3; ++e) {
            const int32_t from = triangles[t][e];
            const int32_t to = triangles[t][(e + 1) % 3];
            auto reversed = lastWithEdge.find(EdgeKey(to, from));
            if (reversed == lastWithEdge.end() || reversed->second <= t) CreateLink(from, to);
        }
    }

    for (const std::array<int32_t, 3>& t : triangles) CreateFace(t[0], t[1], t[2]);
}
