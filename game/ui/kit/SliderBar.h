#pragma once

#include <memory>

#include "platform/base/Event.h"
#include "platform/ui/Element.h"

namespace Bentfold::UI {

// A horizontal slider over 0..1: a track with its fill and knob. The pointer that presses it is
// captured and moves the value until it is lifted.
class SliderBar : public Platform::Ui::Element {
public:
    explicit SliderBar(float _value = 0.0f);

    float value() const { return m_value; }
    // Clamps to 0..1 and raises nothing.
    void setValue(float _value);
    // The value at a pointer's x in panel coordinates, stored and raised.
    void Set(float _panelX);

    Platform::Ui::Element& track() const { return *m_track; }

    Platform::Event<float> changed;

private:
    std::shared_ptr<Platform::Ui::Element> m_track;
    std::shared_ptr<Platform::Ui::Element> m_fill;
    std::shared_ptr<Platform::Ui::Element> m_knob;
    float m_value = 0.0f;
    int m_pointer = -1; // the captured pointer, -1 when none
};

} // namespace Bentfold::UI
