/*
 * Builds a Bullet box from a centre and edge lengths. The setters store their value and call
 * Changed; the physics world then calls BuildShape at its next sync, with the object's absolute
 * scale.
 */
#include "platform/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/ColliderShape.h"

#include "platform/scene/SettingsReader.h"

namespace Platform {

void BoxCollider::setCenter(Vec3 _center) {
    m_center = _center;
    Changed();
}

void BoxCollider::setSize(Vec3 _size) {
    m_size = _size;
    Changed();
}

std::unique_ptr<ColliderShape> BoxCollider::BuildShape(Vec3 _scale) const {
    // A size of {2, 4, 6} at scale 1 gives half extents {1, 2, 3}, and the volume below comes to 8
    // x 1 x 2 x 3 = 48.
    Vec3 half = Scale({std::fabs(m_size.x), std::fabs(m_size.y), std::fabs(m_size.z)}, _scale) * 0.5f;
    auto built = std::make_unique<ColliderShape>();
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // Bullet keeps the margin inside the box; a thin box gets a thinner one.
    box->setMargin(std::min({box->getMargin(), half.x, half.y, half.z}));
    built->shape = std::move(box);
    built->offset = m_center;
    built->volume = 8.0f * half.x * half.y * half.z;
    return built;
}

void BoxCollider::ReadSettings(const SettingsReader& _settings) {
    Collider::ReadSettings(_settings);
    _settings.Read("center", m_center);
    _settings.Read("size", m_size);
}

} // namespace Platform
