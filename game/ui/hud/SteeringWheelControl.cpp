/*
 * Turns pointer drags into a wheel angle and brings the wheel back to the middle after release.
 * The hold's callbacks record the grab and turn the wheel by the pointer's change of angle since
 * then. A repeating tick does the return and leaves the angle alone while the hold is active. Both
 * go through Turn, which keeps m_angle and the image's rotation equal.
 */
#include "game/ui/hud/SteeringWheelControl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/ui/kit/UiKit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::UI {

using Platform::Ui::PointerEvent;

namespace {

constexpr const char* HeldClass = "wheel--held";
constexpr float AtRest = 1e-5f; // degrees

} // namespace

SteeringWheelControl::SteeringWheelControl()
    : m_hold(
          *this,
          [this](PointerEvent& _event) {
              // Both angles are kept so that the wheel turns relative to the grab and does not
              // jump to the finger.
              m_grabAngle = PointerAngle(_event.localPosition);
              m_grabWheel = m_angle;
              AddClass(HeldClass);
          },
          [this](PointerEvent& _event) {
              float d = PointerAngle(_event.localPosition) - m_grabAngle;
              // Wraps the difference into -180..180, because the pointer angle jumps between 180
              // and -180 straight below the centre. From 170 to -170 the raw -340 becomes 20.
              d = std::clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
              if (d > 180.0f) d -= 360.0f;
              Turn(std::clamp(m_grabWheel + d, -MaxAngle, MaxAngle));
          },
          [this] { RemoveClass(HeldClass); }) {
    AddClass("wheel");
    m_image = UiKit::Into(UiKit::Box({"wheel__image"}), *this);
    m_image->pickingMode = Platform::Ui::PickingMode::Ignore;
    Schedule([this] { ReturnTick(); })->Every(TickMs);
}

float SteeringWheelControl::PointerAngle(Platform::Vec2 _local) const {
    const Platform::Vec2 c = contentRect().center();
    return std::atan2(_local.x - c.x, c.y - _local.y) * 180.0f / std::numbers::pi_v<float>;
}

void SteeringWheelControl::Turn(float _angle) {
    m_angle = _angle;
    m_image->style().rotate = m_angle;
}

void SteeringWheelControl::ReturnTick() {
    // The step is the real time since the last tick, so the return keeps its speed at any frame rate.
    const std::optional<std::int64_t> now = panel() ? panel()->scheduler().now() : std::nullopt;
    if (!now) return;
    // The first tick has no predecessor and counts as 16 ms, a step of 8.64 degrees. A clock that
    // runs backwards counts as no time.
    const float seconds = m_lastTickMs ? static_cast<float>(std::max<std::int64_t>(0, *now - *m_lastTickMs)) / 1000.0f
                                       : static_cast<float>(TickMs) / 1000.0f;
    // Stored before the early return, so that time spent held or at rest does not pile up into one
    // big step on release.
    m_lastTickMs = now;
    if (m_hold.held() || std::abs(m_angle) <= AtRest) return;
    const float step = ReturnSpeed * seconds;
    // A step that would reach or cross the middle ends exactly on 0, so the wheel cannot swing
    // past it.
    Turn(std::abs(m_angle) <= step ? 0.0f : m_angle - std::copysign(step, m_angle));
}

} // namespace Bentfold::UI
