#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "game/ui/hud/PointerHold.h"
#include "platform/base/Vec2.h"
#include "platform/ui/Element.h"

namespace Bentfold::UI {

// An on-screen steering wheel ("wheel"): turned by dragging around its centre, relative to where it
// was grabbed, within plus or minus 140 degrees; let go, it turns back to the middle at 540 degrees
// a second of real time, so also while the game is paused.
class SteeringWheelControl : public Platform::Ui::Element {
public:
    static constexpr float MaxAngle = 140.0f;    // degrees
    static constexpr float ReturnSpeed = 540.0f; // degrees per second
    static constexpr std::int64_t TickMs = 16;

    SteeringWheelControl();

    // -1 (full left) .. 1 (full right).
    float value() const { return m_angle / MaxAngle; }
    // Degrees, clockwise positive.
    float angle() const { return m_angle; }
    int pointer() const { return m_hold.pointer(); }
    Platform::Ui::Element& image() const { return *m_image; }

    // The angle of a local point around the content centre: 0 straight up, positive clockwise.
    float PointerAngle(Platform::Vec2 _local) const;

private:
    void Turn(float _angle);
    void ReturnTick();

    std::shared_ptr<Platform::Ui::Element> m_image; // the part that turns
    float m_angle = 0.0f;
    float m_grabAngle = 0.0f; // the pointer's angle when grabbed
    float m_grabWheel = 0.0f; // the wheel's angle when grabbed
    std::optional<std::int64_t> m_lastTickMs;
    PointerHold m_hold;
};

} // namespace Bentfold::UI
