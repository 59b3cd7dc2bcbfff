#pragma once

#include <memory>
#include <vector>

#include "platform/base/Mesh.h"
#include "platform/base/Vec3.h"
#include "platform/render/MeshArrays.h"
#include "platform/scene/Component.h"

namespace Bentfold::Vehicles {

// One tyre mark: a ribbon of timed points in the space of the object it lies
// on, so it follows a moving body. Points fade out after their stay time and
// go; the strip destroys its object once the last one went. The newest point,
// laid for the end of the current physics step, is drawn interpolated between
// steps. Needs a MeshFilter on its object, which gets the strip's own mesh.
class SkidMarkStrip final : public Platform::Component {
public:
    struct Point {
        // Strip space.
        Platform::Vec3 position;
        Platform::Vec3 normal;
        Platform::Vec3 forward;
        // Game time from which the point counts.
        float time = 0.0f;
        // rad, the wheel's spin angle when it was laid.
        float angle = 0.0f;
        // Quarter turns of the wheel so far: the texture coordinate along the strip.
        float scroll = 0.0f;
        // 0..0.9, the opacity.
        float stress = 0.0f;
    };

    // Seconds over which a new point's quad fades in.
    static constexpr float FadeInTime = 0.01f;

    float width = 0.2f;
    float stayTime = 20.0f;
    float fadeOutTime = 1.0f;
    // m/s; the wheel that lays the strip sets its own.
    float speedThreshold = 3.0f;

    // World-space position, normal, forward axis and slip velocity, and the
    // wheel's spin angle in radians.
    void AddPoint(Platform::Vec3 _position, Platform::Vec3 _normal, Platform::Vec3 _forward, Platform::Vec3 _velocity,
                  float _angle);
    bool empty() const { return m_points.empty(); }
    // The newest point; the strip must not be empty.
    const Point& lastPoint() const { return m_points.back(); }
    const std::vector<Point>& points() const { return m_points; }
    const std::shared_ptr<Platform::Mesh>& mesh() const { return m_mesh; }

    // Replaces the mesh with the ribbon as it stands now (the frame pass does
    // this whenever the strip changed or fades).
    void Rebuild();

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    bool Expired(const Point& _point, float _now) const { return _now - _point.time > stayTime; }

    std::vector<Point> m_points;
    std::shared_ptr<Platform::Mesh> m_mesh;
    bool m_dirty = false;

    // Shared by every strip: a rebuild allocates nothing once they have grown.
    static Platform::MeshArrays s_scratch;
};

} // namespace Bentfold::Vehicles
