#pragma once

#include <span>
#include <vector>

#include "platform/physics/Collider.h"

namespace Platform {

// A triangle mesh in the object's frame, or with `convex` the convex hull of its
// vertices. Only a convex one collides as part of a moving (non-kinematic) rigid body.
class MeshCollider final : public Collider {
public:
    // The mesh: vertex positions and three vertex indices per triangle. Refused with
    // an error (keeping the mesh it had) when the index count is not a multiple of 3
    // or an index is out of range.
    bool SetSharedMesh(std::span<const Vec3> _vertices, std::span<const int> _indices);
    const std::vector<Vec3>& vertices() const { return m_vertices; }
    const std::vector<int>& indices() const { return m_indices; }

    bool convex() const { return m_convex; }
    void setConvex(bool _convex);

protected:
    // "convex", "vertices" ([x, y, z] each) and "indices" (three per triangle), besides the base's.
    void ReadSettings(const SettingsReader& _settings) override;

private:
    std::unique_ptr<ColliderShape> BuildShape(Vec3 _scale) const override;

    std::vector<Vec3> m_vertices;
    std::vector<int> m_indices;
    bool m_convex = false;
};

} // namespace Platform
