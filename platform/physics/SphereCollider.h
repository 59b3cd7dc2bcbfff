#pragma once

#include "platform/physics/Collider.h"

namespace Platform {

// A sphere centred at `center` in the object's frame; an uneven scale takes its
// largest axis.
class SphereCollider final : public Collider {
public:
    Vec3 center() const { return m_center; }
    void setCenter(Vec3 _center);
    float radius() const { return m_radius; }
    void setRadius(float _radius);

protected:
    // "center" and "radius", besides the base's.
    void ReadSettings(const SettingsReader& _settings) override;

private:
    std::unique_ptr<ColliderShape> BuildShape(Vec3 _scale) const override;

    Vec3 m_center{0.0f, 0.0f, 0.0f};
    float m_radius = 0.5f;
};

} // namespace Platform
