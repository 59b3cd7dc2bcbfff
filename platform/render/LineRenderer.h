#pragma once

#include <memory>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/render/Renderer.h"

namespace Platform {

// A ribbon through given points, facing the main camera, with width and colour
// running from the start values at the first point to the end values at the
// last. Drawn with its first material.
class LineRenderer final : public Renderer {
public:
    std::vector<Vec3> positions;
    // False: the points are in the object's frame.
    bool useWorldSpace = true;
    // Joins the last point back to the first.
    bool loop = false;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();

    std::shared_ptr<Mesh> renderMesh() const override { return m_mesh; }
    Mat4 renderMatrix() const override { return Mat4::Identity(); }
    void PrepareForView(Vec3 _cameraPosition) override;

private:
    std::shared_ptr<Mesh> m_mesh = [] {
        auto mesh = std::make_shared<Mesh>("Line");
        mesh->MarkDynamic();
        return mesh;
    }();
};

} // namespace Platform
