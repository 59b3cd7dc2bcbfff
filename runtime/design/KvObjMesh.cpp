/*
 * Turns OBJ text into one triangle mesh, stopping at the first problem with a message in _error.
 * The text is parsed under a byte limit, the positions are counted, copied and checked, and the
 * triangles of all shapes are gathered into one index list. The mesh is built only after
 * everything has passed.
 */
#include "runtime/design/KvObjMesh.h"

#include <cmath>
#include <vector>

#include "platform/render/ObjText.h"

std::optional<Platform::Mesh> KvObjMesh::Read(std::string_view _text, std::string& _error) {
    tinyobj::ObjReader reader;
    if (!Platform::ObjText::Parse(_text, MaxBytes, reader, _error)) return std::nullopt;

    const std::vector<tinyobj::real_t>& coordinates = reader.GetAttrib().vertices;
    const std::size_t vertexCount = coordinates.size() / 3;
    if (vertexCount > MaxVertices) {
        _error = "it has " + std::to_string(vertexCount) + " vertices, more than the " + std::to_string(MaxVertices) +
                 " allowed";
        return std::nullopt;
    }
    std::vector<Platform::Vec3> positions(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        positions[v] = {static_cast<float>(coordinates[3 * v]), static_cast<float>(coordinates[3 * v + 1]),
                        static_cast<float>(coordinates[3 * v + 2])};
        if (!std::isfinite(positions[v].x) || !std::isfinite(positions[v].y) || !std::isfinite(positions[v].z)) {
            // Counted from 1, as OBJ faces number their vertices.
            _error = "vertex " + std::to_string(v + 1) + " is not a finite position";
            return std::nullopt;
        }
    }

    std::vector<uint32_t> triangles;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        const tinyobj::mesh_t& mesh = shape.mesh;
        std::size_t corner = 0;
        for (unsigned char count : mesh.num_face_vertices) {
            // A face whose corners would run past the index list ends this shape; triangles
            // gathered so far are kept.
            if (corner + count > mesh.indices.size()) break;
            for (std::size_t c = corner; c < corner + count; ++c) {
                const int index = mesh.indices[c].vertex_index;
                // Tested before the corner count, so a bad index in a face that would be dropped
                // still rejects the text.
                if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) {
                    _error = "a face uses a vertex that does not exist";
                    return std::nullopt;
                }
            }
            // Triangulated already; a face of fewer corners has no area.
            if (count == 3) {
                // Tested before adding, so exactly MaxTriangles pass and one more fails.
                if (triangles.size() / 3 == MaxTriangles) {
                    _error = "it has more than the " + std::to_string(MaxTriangles) + " triangles allowed";
                    return std::nullopt;
                }
                for (std::size_t c = corner; c < corner + 3; ++c)
                    triangles.push_back(static_cast<uint32_t>(mesh.indices[c].vertex_index));
            }
            // Dropped faces are stepped over too, which keeps corner at the start of the next
            // face.
            corner += count;
        }
    }

    Platform::Mesh result;
    result.setIndexFormat(Platform::IndexFormat::UInt32);
    result.SetVertices(positions);
    result.SetTriangles(triangles);
    return result;
}
