#pragma once

#include <memory>
#include <vector>

#include "platform/base/Color.h"
#include "platform/render/Renderer.h"

namespace Platform {

// A ribbon left behind its object as it moves: a point is laid whenever the
// object has moved `minVertexDistance` from the last one, each point lives
// `time` seconds of scaled time, and width and colour run from the start
// values at the object to the end values at the oldest point. Drawn facing the
// main camera with its first material.
class TrailRenderer final : public Renderer {
public:
    float time = 5.0f;
    float minVertexDistance = 0.1f;
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    Color startColor = Color::White();
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    // While false no points are laid; those laid still age away.
    bool emitting = true;

    void Clear() { m_points.clear(); }
    int positionCount() const { return static_cast<int>(m_points.size()); }
    Vec3 GetPosition(int _index) const { return m_points[static_cast<std::size_t>(_index)].position; }

    std::shared_ptr<Mesh> renderMesh() const override { return m_mesh; }
    Mat4 renderMatrix() const override { return Mat4::Identity(); }
    void PrepareForView(Vec3 _cameraPosition) override;

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    struct TimedPoint {
        Vec3 position;
        float time;
    };

    std::vector<TimedPoint> m_points;
    std::shared_ptr<Mesh> m_mesh;
};

} // namespace Platform
