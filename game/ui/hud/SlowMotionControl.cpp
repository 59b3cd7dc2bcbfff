/*
 * Shows a button that opens a slider for a value from 0 to 1, read and written through the two
 * callbacks, with no copy kept here. Opening starts a countdown to closing; a press on the slider
 * stops it, and the end of that press closes the slider. Refresh reads the value back, so changes
 * made elsewhere show too.
 */
#include "game/ui/hud/SlowMotionControl.h"

#include <algorithm>
#include <utility>

#include "game/ui/kit/UiKit.h"
#include "platform/base/TextFormat.h"
#include "platform/ui/ScheduledItem.h"

namespace Bentfold::UI {

using Platform::Ui::Length;
using Platform::Ui::PickingMode;

namespace {

// Slightly below 1, so a rounding error such as 0.9999 still counts as full speed.
constexpr float FullSpeed = 0.999f;

} // namespace

// The hold binds to the slider box, so the slider member must be declared before it. The getter
// already runs in this constructor.
SlowMotionControl::SlowMotionControl(std::string _icon, std::function<float()> _get, std::function<void(float)> _set)
    : m_get(std::move(_get)), m_set(std::move(_set)), m_slider(UiKit::Box({"slowmo__slider", UiKit::Hidden})),
      m_hold(
          *m_slider,
          [this](Platform::Ui::PointerEvent& _event) {
              // Otherwise the countdown could close the slider under the finger.
              if (m_autoClose) m_autoClose->Pause();
              SetFrom(_event.position.x);
          },
          [this](Platform::Ui::PointerEvent& _event) { SetFrom(_event.position.x); }, [this] { Close(); }) {
    AddClass("slowmo");
    pickingMode = PickingMode::Ignore;
    m_button = UiKit::Into(UiKit::Box({"slowmo__btn"}), *this);
    UiKit::Into(UiKit::Icon(std::move(_icon), {"slowmo__icon"}), *m_button)->pickingMode = PickingMode::Ignore;
    m_button->click.Add([this](Platform::Ui::PointerEvent&) { Open(); });
    m_value = UiKit::Into(UiKit::Text("", {"slowmo__value"}), *this);
    m_value->pickingMode = PickingMode::Ignore;

    UiKit::Into(m_slider, *this);
    auto ends = UiKit::Into(UiKit::Box({"row", "slowmo__ends"}), *m_slider);
    UiKit::Into(UiKit::Text("0", {"slowmo__end"}), *ends);
    UiKit::Into(UiKit::Text("1", {"slowmo__end"}), *ends);
    m_track = UiKit::Into(UiKit::Box({"slowmo__track"}), *m_slider);
    m_fill = UiKit::Into(UiKit::Box({"slowmo__fill"}), *m_track);
    m_knob = UiKit::Into(UiKit::Box({"slowmo__knob"}), *m_track);
    m_sliderValue = UiKit::Into(UiKit::Text("", {"slowmo__slider-value"}), *m_track);
    // The slider box itself takes the finger wherever it lands on it.
    for (Element* part : m_slider->Query({})) {
        // The slider itself is skipped because the hold listens on it.
        if (part != m_slider.get()) part->pickingMode = PickingMode::Ignore;
    }
    Refresh();
}

void SlowMotionControl::Open() {
    if (m_open) return;
    // Opening at full speed slows at once; a value already slowed is kept.
    if (m_get() >= FullSpeed) m_set(DefaultScale);
    m_open = true;
    AddClass("slowmo--open");
    UiKit::SetVisible(*m_slider, true);
    if (!m_autoClose) {
        m_autoClose = Schedule([this] { Close(); });
        m_autoClose->StartingIn(AutoCloseMs);
    } else {
        m_autoClose->ExecuteLater(AutoCloseMs);
    }
    Refresh();
}

// Reached from the countdown and from the end of a hold. The chosen value stays in force.
void SlowMotionControl::Close() {
    if (m_autoClose) m_autoClose->Pause();
    m_open = false;
    RemoveClass("slowmo--open");
    UiKit::SetVisible(*m_slider, false);
    Refresh();
}

void SlowMotionControl::SetFrom(float _panelX) {
    const Platform::Ui::Rect track = m_track->worldBound();
    // With the track at 100 and 200 wide, a finger at 150 gives 0.25. The minimum of 1 avoids
    // dividing by a zero width.
    float t = (_panelX - track.x) / std::max(1.0f, track.width);
    t = t == t ? std::clamp(t, 0.0f, 1.0f) : 0.0f; // NaN gives 0
    // Makes exact 1 and 0 easy to reach by finger.
    if (t > 1.0f - Snap) t = 1.0f;
    if (t < Snap) t = 0.0f;
    m_set(t);
    Refresh();
}

void SlowMotionControl::Refresh() {
    const float v = m_get();
    const bool slow = v < FullSpeed;
    SetClass("slowmo--on", slow);
    m_value->SetText(slow ? Format(v) : std::string());
    // Hidden while open, since the slider carries its own figure.
    UiKit::SetVisible(*m_value, slow && !m_open);
    // The HUD refreshes every frame: styles are written only when they change.
    const Length at = Length::Percent(std::clamp(v, 0.0f, 1.0f) * 100.0f);
    if (m_fill->inlineStyle().width != at) m_fill->style().width = at;
    if (m_knob->inlineStyle().left != at) m_knob->style().left = at;
    if (m_sliderValue->inlineStyle().left != at) m_sliderValue->style().left = at;
    // The text is not clamped: 1.5 fills the bar to 100 percent but reads 1.50.
    m_sliderValue->SetText(Format(v));
}

std::string SlowMotionControl::Format(float _value) {
    return "\xC3\x97" + Platform::TextFormat::FormatValue(_value, "0.00"); // U+00D7
}

} // namespace Bentfold::UI
