#pragma once

#include "platform/physics/Collider.h"

namespace Platform {

// A box centred at `center` in the object's frame, along its axes.
class BoxCollider final : public Collider {
public:
    Vec3 center() const { return m_center; }
    void setCenter(Vec3 _center);
    // Edge lengths; negative ones count as their size.
    Vec3 size() const { return m_size; }
    void setSize(Vec3 _size);

protected:
    // "center" and "size", besides the base's.
    void ReadSettings(const SettingsReader& _settings) override;

private:
    std::unique_ptr<ColliderShape> BuildShape(Vec3 _scale) const override;

    Vec3 m_center{0.0f, 0.0f, 0.0f};
    Vec3 m_size{1.0f, 1.0f, 1.0f};
};

} // namespace Platform
