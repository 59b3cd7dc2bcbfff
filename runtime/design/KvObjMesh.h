#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Mesh.h"

// Wavefront OBJ text as a mesh for the truss designer: every vertex position in
// file order and every face as triangles (polygons fanned) in one sub-mesh.
// Normals, texture coordinates, materials and groups are not read. OBJ files
// come from outside, so the text is bounded and every index checked.
class KvObjMesh {
public:
    static constexpr std::size_t MaxBytes = std::size_t{16} << 20;
    // Welding compares each vertex with the positions kept so far, so the
    // vertices are capped well below what a 16 MiB file can hold.
    static constexpr std::size_t MaxVertices = 16384;
    static constexpr std::size_t MaxTriangles = 32768;

    // The mesh of `_text`; none, with `_error` set to one sentence, when the
    // text is too long, does not parse, has too many vertices or triangles, a
    // position that is not finite, or a face corner outside the vertices.
    static std::optional<Platform::Mesh> Read(std::string_view _text, std::string& _error);
};
