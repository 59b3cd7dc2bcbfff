#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/ui/hud/PointerHold.h"
#include "platform/ui/Element.h"
#include "platform/ui/Label.h"

namespace Platform::Ui {
class ScheduledItem;
}

namespace Bentfold::UI {

// The free roam's time-scale control ("slowmo", not pickable): a button that pops out a slider
// over 0..1. The slider closes when its finger is lifted, or by itself 3500 ms after opening when
// nobody touched it; the value shows beside the closed control while time runs slow.
class SlowMotionControl : public Platform::Ui::Element {
public:
    static constexpr float DefaultScale = 0.5f;
    static constexpr std::int64_t AutoCloseMs = 3500;
    // A drag ending this close to either end of the track snaps to that end.
    static constexpr float Snap = 0.03f;

    // `_get` reads the current time scale, `_set` writes it.
    SlowMotionControl(std::string _icon, std::function<float()> _get, std::function<void(float)> _set);

    // Opens the slider (full speed becomes DefaultScale first) and arms the automatic close.
    void Open();
    void Close();
    // Shows the current scale.
    void Refresh();
    // Sets the time scale from a pointer x in panel coordinates over the track.
    void SetFrom(float _panelX);
    // Ends a slider drag of that pointer.
    void Release(int _pointerId) { m_hold.Release(_pointerId); }

    // "×" and the value with two decimals: "×0.50".
    static std::string Format(float _value);

    bool isOpen() const { return m_open; }
    int pointer() const { return m_hold.pointer(); }
    Platform::Ui::Element& button() const { return *m_button; }
    Platform::Ui::Element& slider() const { return *m_slider; }
    Platform::Ui::Element& track() const { return *m_track; }
    const Platform::Ui::Label& valueLabel() const { return *m_value; }
    const Platform::Ui::Label& sliderValueLabel() const { return *m_sliderValue; }

private:
    std::function<float()> m_get;
    std::function<void(float)> m_set;
    std::shared_ptr<Platform::Ui::Element> m_button;
    std::shared_ptr<Platform::Ui::Element> m_slider;
    std::shared_ptr<Platform::Ui::Element> m_track;
    std::shared_ptr<Platform::Ui::Element> m_fill;
    std::shared_ptr<Platform::Ui::Element> m_knob;
    std::shared_ptr<Platform::Ui::Label> m_value;
    std::shared_ptr<Platform::Ui::Label> m_sliderValue;
    bool m_open = false;
    std::shared_ptr<Platform::Ui::ScheduledItem> m_autoClose; // made at the first opening, re-armed after
    PointerHold m_hold;                                       // on the slider box
};

} // namespace Bentfold::UI
