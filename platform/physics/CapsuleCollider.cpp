/*
 * Builds a Bullet capsule along one of the three local axes. Both ways of setting the axis, the
 * setter and the settings reader, refuse values outside 0 to 2, so BuildShape can treat anything
 * that is neither 0 nor 1 as z.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/base/Log.h"
#include "platform/base/Scalar.h"
#include "platform/physics/ColliderShape.h"

#include "platform/scene/SettingsReader.h"

namespace Platform {

void CapsuleCollider::setCenter(Vec3 _center) {
    m_center = _center;
    Changed();
}

void CapsuleCollider::setRadius(float _radius) {
    m_radius = _radius;
    Changed();
}

void CapsuleCollider::setHeight(float _height) {
    m_height = _height;
    Changed();
}

void CapsuleCollider::setDirection(int _direction) {
    if (_direction < 0 || _direction > 2) {
        Log::Error("[Physics] a capsule's direction is 0, 1 or 2; '" + name() + "' keeps " +
                   std::to_string(m_direction));
        return;
    }
    m_direction = _direction;
    Changed();
}

std::unique_ptr<ColliderShape> CapsuleCollider::BuildShape(Vec3 _scale) const {
    float axisScale = m_direction == 0 ? _scale.x : m_direction == 1 ? _scale.y : _scale.z;
    // Length follows the scale of the capsule's own axis and the radius the larger of the other
    // two, since the caps must stay round. With direction 1, radius 0.5, height 2 and scale {1, 3,
    // 2}, the radius becomes 0.5 x 2 = 1 and the cylinder 2 x 3 - 2 x 1 = 4.
    float acrossScale = m_direction == 0   ? std::max(_scale.y, _scale.z)
                        : m_direction == 1 ? std::max(_scale.x, _scale.z)
                                           : std::max(_scale.x, _scale.y);
    float radius = std::fabs(m_radius) * acrossScale;
    // Bullet's height is that of the cylinder between the caps.
    float cylinder = std::max(std::fabs(m_height) * axisScale - 2.0f * radius, 0.0f);
    auto built = std::make_unique<ColliderShape>();
    if (m_direction == 0) {
        built->shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
    } else if (m_direction == 1) {
        built->shape = std::make_unique<btCapsuleShape>(radius, cylinder);
    } else {
        built->shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    }
    built->offset = m_center;
    // A cylinder plus the two caps, which make one sphere: Pi r^2 h + 4/3 Pi r^3, with Pi r^2
    // factored out.
    built->volume = Pi * radius * radius * (cylinder + 4.0f / 3.0f * radius);
    return built;
}

void CapsuleCollider::ReadSettings(const SettingsReader& _settings) {
    Collider::ReadSettings(_settings);
    _settings.Read("center", m_center);
    _settings.Read("radius", m_radius);
    _settings.Read("height", m_height);
    // Read into a local first, so that a bad value leaves the current axis in place.
    int direction = m_direction;
    if (_settings.Read("direction", direction)) {
        if (direction >= 0 && direction <= 2)
            m_direction = direction;
        else
            _settings.Warn("direction", "should be 0, 1 or 2");
    }
}

} // namespace Platform
