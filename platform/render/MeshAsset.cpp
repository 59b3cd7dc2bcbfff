/*
 * Turns the text of an OBJ file into a mesh with one sub-mesh for each shape that has triangles.
 * FromSource calls ReadObj, which parses through ObjText, refuses numbers that are not finite,
 * then walks the faces, checking the indices of each corner before copying its data. The mesh is
 * assembled only after that walk, so a failure yields no partial mesh, just a reason in _error
 * that FromSource logs with the file's name.
 */
#include "platform/render/MeshAsset.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/base/Log.h"
#include "platform/render/ObjText.h"

namespace Platform {

namespace {

bool Finite(const std::vector<tinyobj::real_t>& _values) {
    for (tinyobj::real_t value : _values) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

// Whether _index (-1 for none) names one of _count entries; none is allowed only when _optional.
bool Names(int _index, std::size_t _count, bool _optional) {
    // Negative means none, so it is settled before the cast to an unsigned type. With 8 entries, 7
    // passes and 8 does not.
    if (_index < 0) return _optional;
    return static_cast<std::size_t>(_index) < _count;
}

} // namespace

std::shared_ptr<MeshAsset> MeshAsset::FromSource(const AssetSource& _source) {
    std::string error;
    std::optional<Mesh> mesh = ReadObj(_source.text, error);
    if (!mesh) {
        Log::Error("[Assets] " + _source.file + " is not a mesh: " + error);
        return nullptr;
    }
    return std::make_shared<MeshAsset>(std::make_shared<Mesh>(std::move(*mesh)));
}

std::optional<Mesh> MeshAsset::ReadObj(std::string_view _text, std::string& _error) {
    tinyobj::ObjReader reader;
    if (!ObjText::Parse(_text, MaxBytes, reader, _error)) return std::nullopt;
    const tinyobj::attrib_t& attributes = reader.GetAttrib();
    if (!Finite(attributes.vertices) || !Finite(attributes.normals) || !Finite(attributes.texcoords)) {
        _error = "it holds a value that is not a finite number";
        return std::nullopt;
    }
    // The parser's arrays are flat: three numbers to a position or normal, two to a texture
    // coordinate.
    const std::size_t positionCount = attributes.vertices.size() / 3;
    const std::size_t normalCount = attributes.normals.size() / 3;
    const std::size_t uvCount = attributes.texcoords.size() / 2;

    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<std::vector<uint32_t>> groups;
    bool anyNormal = false, anyUv = false;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        std::vector<uint32_t> triangles;
        std::size_t corner = 0;
        for (unsigned char count : shape.mesh.num_face_vertices) {
            // Face sizes and corner indices are separate arrays; a size that would run past the
            // indices ends this shape, keeping the triangles already taken.
            if (corner + count > shape.mesh.indices.size()) break;
            // Triangulated already; a face of fewer corners has no area.
            if (count == 3) {
                // Tested before the three corners are added, so the total may reach MaxCorners but
                // not pass it.
                if (positions.size() + 3 > MaxCorners) {
                    _error = "it has more than the " + std::to_string(MaxCorners) + " face corners allowed";
                    return std::nullopt;
                }
                // OBJ indexes positions, normals and texture coordinates separately, while a mesh
                // has one index for all three. Each corner therefore becomes its own vertex even
                // where faces share a point: a quad split into two triangles gives 6 vertices, not
                // 4.
                for (std::size_t c = corner; c < corner + 3; ++c) {
                    const tinyobj::index_t index = shape.mesh.indices[c];
                    if (!Names(index.vertex_index, positionCount, false) ||
                        !Names(index.normal_index, normalCount, true) || !Names(index.texcoord_index, uvCount, true)) {
                        _error = "a face uses a position, normal or texture coordinate that does not exist";
                        return std::nullopt;
                    }
                    const std::size_t v = static_cast<std::size_t>(index.vertex_index);
                    positions.push_back(
                        {attributes.vertices[3 * v], attributes.vertices[3 * v + 1], attributes.vertices[3 * v + 2]});
                    // A corner without a normal still gets a zero one, which keeps the lists
                    // equally long so that one index fits them all.
                    Vec3 normal{0.0f, 0.0f, 0.0f};
                    if (index.normal_index >= 0) {
                        const std::size_t n = static_cast<std::size_t>(index.normal_index);
                        normal = {attributes.normals[3 * n], attributes.normals[3 * n + 1],
                                  attributes.normals[3 * n + 2]};
                        anyNormal = true;
                    }
                    normals.push_back(normal);
                    Vec2 uv{0.0f, 0.0f};
                    if (index.texcoord_index >= 0) {
                        const std::size_t t = static_cast<std::size_t>(index.texcoord_index);
                        uv = {attributes.texcoords[2 * t], attributes.texcoords[2 * t + 1]};
                        anyUv = true;
                    }
                    uvs.push_back(uv);
                    // The corner just added is the last vertex, so indices run on across shapes
                    // instead of restarting at 0.
                    triangles.push_back(static_cast<uint32_t>(positions.size() - 1));
                }
            }
            // Skipped faces are stepped over too; otherwise the next face would start at the wrong
            // corner.
            corner += count;
        }
        // A shape without triangles takes no number: if the second of three has none, the third
        // becomes sub-mesh 1.
        if (!triangles.empty()) groups.push_back(std::move(triangles));
    }
    if (groups.empty()) {
        _error = "it has no faces";
        return std::nullopt;
    }

    Mesh mesh;
    mesh.setIndexFormat(IndexFormat::UInt32);
    mesh.SetVertices(positions);
    // An attribute that no corner names is left out instead of being stored as zeros.
    if (anyNormal) mesh.SetNormals(normals);
    if (anyUv) mesh.SetUVs(0, uvs);
    mesh.setSubMeshCount(static_cast<int>(groups.size()));
    for (std::size_t g = 0; g < groups.size(); ++g) mesh.SetTriangles(groups[g], static_cast<int>(g));
    return mesh;
}

} // namespace Platform
