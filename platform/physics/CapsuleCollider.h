#pragma once

#include "platform/physics/Collider.h"

namespace Platform {

// A capsule centred at `center` in the object's frame: a cylinder along the axis
// `direction` (0 x, 1 y, 2 z) with half-sphere caps, `height` long from end to end.
// A height below twice the radius makes it a sphere.
class CapsuleCollider final : public Collider {
public:
    Vec3 center() const { return m_center; }
    void setCenter(Vec3 _center);
    float radius() const { return m_radius; }
    void setRadius(float _radius);
    float height() const { return m_height; }
    void setHeight(float _height);
    int direction() const { return m_direction; }
    // Values other than 0, 1 and 2 are refused with an error.
    void setDirection(int _direction);

protected:
    // "center", "radius", "height" and "direction", besides the base's.
    void ReadSettings(const SettingsReader& _settings) override;

private:
    std::unique_ptr<ColliderShape> BuildShape(Vec3 _scale) const override;

    Vec3 m_center{0.0f, 0.0f, 0.0f};
    float m_radius = 0.5f;
    float m_height = 2.0f;
    int m_direction = 1;
};

} // namespace Platform
