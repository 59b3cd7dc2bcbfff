#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/Mesh.h"
#include "platform/base/Vec3.h"
#include "runtime/assets/KvTruss.h"

namespace DesignTest {

// A box of `_cells` by `_cells` quads on each side, wound outward, with each
// side's vertices its own (split normals), so welding has work: with one cell
// a side it is a cube of 24 vertices.
inline Platform::Mesh SplitBox(int _cells, Platform::Vec3 _size = {1.0f, 1.0f, 1.0f}) {
    using Platform::Vec3;
    // Each side: its origin corner and two edge directions whose cross product points out.
    const std::array<std::array<Vec3, 3>, 6> sides{{
        {Vec3{0, 0, 0}, Vec3{0, 1, 0}, Vec3{1, 0, 0}}, // z = 0, normal -z
        {Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}, // z = 1, normal +z
        {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 1}}, // y = 0, normal -y
        {Vec3{0, 1, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}}, // y = 1, normal +y
        {Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 1, 0}}, // x = 0, normal -x
        {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}, // x = 1, normal +x
    }};
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    const float step = 1.0f / static_cast<float>(_cells);
    for (const auto& side : sides) {
        const auto first = static_cast<uint32_t>(vertices.size());
        for (int j = 0; j <= _cells; ++j)
            for (int i = 0; i <= _cells; ++i) {
                const Vec3 p =
                    side[0] + side[1] * (step * static_cast<float>(i)) + side[2] * (step * static_cast<float>(j));
                vertices.push_back({p.x * _size.x, p.y * _size.y, p.z * _size.z});
            }
        const auto row = static_cast<uint32_t>(_cells + 1);
        for (uint32_t j = 0; j < static_cast<uint32_t>(_cells); ++j)
            for (uint32_t i = 0; i < static_cast<uint32_t>(_cells); ++i) {
                const uint32_t a = first + j * row + i;
                triangles.insert(triangles.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
            }
    }
    Platform::Mesh mesh;
    mesh.setIndexFormat(Platform::IndexFormat::UInt32);
    mesh.SetVertices(vertices);
    mesh.SetTriangles(triangles);
    return mesh;
}

// How many leading links the engine solves four at a time: groups of four from
// the start whose links share no node, never the last link.
inline int32_t ConflictFreeLinks(const KvTruss& _truss) {
    const int32_t n = _truss.linkCount();
    int32_t prefix = 0;
    for (int32_t b = 0; b + 4 < n; b += 4) {
        std::vector<int32_t> used;
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t a = _truss.linkNodes[2 * (b + k)];
            const int32_t c = _truss.linkNodes[2 * (b + k) + 1];
            for (int32_t u : used)
                if (u == a || u == c) return prefix;
            used.insert(used.end(), {a, c});
        }
        prefix = b + 4;
    }
    return prefix;
}

} // namespace DesignTest
