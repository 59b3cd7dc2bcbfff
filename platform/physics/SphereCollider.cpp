/*
 * Turns a centre and radius into a Bullet sphere with the volume used for sharing out mass. The
 * setters announce each change through the base class.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Scalar.h"
#include "platform/physics/ColliderShape.h"

#include "platform/scene/SettingsReader.h"

namespace Platform {

void SphereCollider::setCenter(Vec3 _center) {
    m_center = _center;
    Changed();
}

void SphereCollider::setRadius(float _radius) {
    m_radius = _radius;
    Changed();
}

std::unique_ptr<ColliderShape> SphereCollider::BuildShape(Vec3 _scale) const {
    // A radius of 0.5 under scale (1, 2, 3) becomes 1.5, with a volume of about 14.1. The centre
    // is passed on unscaled.
    float radius = std::fabs(m_radius) * std::max({_scale.x, _scale.y, _scale.z});
    auto built = std::make_unique<ColliderShape>();
    built->shape = std::make_unique<btSphereShape>(radius);
    built->offset = m_center;
    built->volume = 4.0f / 3.0f * Pi * radius * radius * radius;
    return built;
}

void SphereCollider::ReadSettings(const SettingsReader& _settings) {
    Collider::ReadSettings(_settings);
    _settings.Read("center", m_center);
    _settings.Read("radius", m_radius);
}

} // namespace Platform
