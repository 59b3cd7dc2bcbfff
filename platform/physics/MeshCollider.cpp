/*
 * Holds a triangle mesh and turns it into either a convex hull or a triangle surface for Bullet.
 * SetSharedMesh is the gate for mesh data, from code and from settings alike, so BuildShape can
 * index the vertices without checks. The stored mesh stays unscaled; BuildShape makes a scaled
 * copy for each shape.
 */
#include "platform/physics/MeshCollider.h"

#include <array>

#include <algorithm>
#include <cmath>
#include <string>

#include <LinearMath/btConvexHullComputer.h>

#include "platform/base/Log.h"
#include "platform/physics/ColliderShape.h"

#include "platform/scene/SettingsReader.h"

namespace Platform {

namespace {

// Bullet's margin, kept inside the hull: the hull is shrunk by it and the margin
// rounds it out again, so its faces stay where the mesh has them.
constexpr float HullMargin = 0.04f;

} // namespace

bool MeshCollider::SetSharedMesh(std::span<const Vec3> _vertices, std::span<const int> _indices) {
    auto refuse = [&](const std::string& _why) {
        Log::Error("[Physics] the mesh for '" + name() + "' is refused: " + _why);
        return false;
    };
    if (_indices.size() % 3 != 0) return refuse("its index count is not a multiple of 3");
    for (int index : _indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= _vertices.size()) {
            return refuse("index " + std::to_string(index) + " is out of range");
        }
    }
    for (Vec3 vertex : _vertices) {
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || !std::isfinite(vertex.z)) {
            return refuse("a vertex is not finite");
        }
    }
    // Stored after all the checks have passed, so a refusal leaves the old mesh and the built
    // shape as they were.
    m_vertices.assign(_vertices.begin(), _vertices.end());
    m_indices.assign(_indices.begin(), _indices.end());
    Changed();
    return true;
}

void MeshCollider::setConvex(bool _convex) {
    if (m_convex == _convex) return;
    m_convex = _convex;
    Changed();
}

std::unique_ptr<ColliderShape> MeshCollider::BuildShape(Vec3 _scale) const {
    // A hull needs vertices alone, a surface needs triangles too. Null is a valid answer: the
    // collider then stays in the world without a shape.
    if (m_vertices.empty() || (!m_convex && m_indices.empty())) return nullptr;
    auto built = std::make_unique<ColliderShape>();
    built->vertices.reserve(m_vertices.size() * 3);
    Vec3 min = Scale(m_vertices.front(), _scale);
    Vec3 max = min;
    for (Vec3 vertex : m_vertices) {
        Vec3 scaled = Scale(vertex, _scale);
        built->vertices.insert(built->vertices.end(), {scaled.x, scaled.y, scaled.z});
        min = {std::min(min.x, scaled.x), std::min(min.y, scaled.y), std::min(min.z, scaled.z)};
        max = {std::max(max.x, scaled.x), std::max(max.y, scaled.y), std::max(max.z, scaled.z)};
    }
    // Its box stands in for its volume when a body shares its mass out.
    Vec3 extent = max - min;
    // A mesh spanning 2 x 1 x 3 counts as 6. A flat one counts as 0, and when all of a body's
    // shapes do, RebuildBody shares the mass equally.
    built->volume = extent.x * extent.y * extent.z;

    if (m_convex) {
        btConvexHullComputer hull;
        int stride = 3 * static_cast<int>(sizeof(btScalar));
        int count = static_cast<int>(m_vertices.size());
        // The last argument limits the shrinking to a quarter of the hull's inner radius, so a
        // thin hull is shrunk by less than HullMargin. The result is the amount really used, and
        // it becomes the margin below. A negative result means that no hull was left, and the
        // second try shrinks nothing.
        btScalar shrunk = hull.compute(built->vertices.data(), stride, count, HullMargin, 0.25f);
        if (shrunk < 0.0f) shrunk = hull.compute(built->vertices.data(), stride, count, 0.0f, 0.0f);
        if (hull.vertices.size() == 0) return nullptr;
        auto shape = std::make_unique<btConvexHullShape>(&hull.vertices[0].x(), hull.vertices.size(),
                                                         static_cast<int>(sizeof(btVector3)));
        shape->setMargin(std::max(shrunk, 0.0f));
        // The hull shape keeps its own copy of the points, so the scaled vertices are no longer
        // needed.
        built->vertices.clear();
        built->shape = std::move(shape);
        return built;
    }

    built->indices = m_indices;
    // Bullet stores pointers into these two vectors instead of copying them. They must not be
    // resized or freed while the shape lives.
    built->mesh = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(built->indices.size() / 3), built->indices.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(m_vertices.size()), built->vertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
    built->shape = std::make_unique<btBvhTriangleMeshShape>(built->mesh.get(), true);
    return built;
}

void MeshCollider::ReadSettings(const SettingsReader& _settings) {
    Collider::ReadSettings(_settings);
    _settings.Read("convex", m_convex);
    std::vector<std::array<float, 3>> points;
    std::vector<int> indices;
    const bool hasPoints = _settings.Read("vertices", points);
    const bool hasIndices = _settings.Read("indices", indices);
    // An entry that gives neither list leaves the mesh alone. With vertices but no indices the
    // mesh is accepted, which is enough for a convex one; indices without vertices are refused as
    // out of range.
    if (!hasPoints && !hasIndices) return;
    std::vector<Vec3> vertices;
    for (const auto& p : points) vertices.push_back({p[0], p[1], p[2]});
    if (!SetSharedMesh(vertices, indices)) _settings.Warn("indices", "do not make triangles of the vertices");
}

} // namespace Platform
