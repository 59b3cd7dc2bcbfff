#pragma once

#include "platform/base/Color.h"
#include "platform/ui/Element.h"

namespace Platform::Ui {
class Painter;
}

namespace Bentfold::UI {

// The vector-painted frame behind a hold button ("hud-frame", not pickable): a box with its
// top-left and bottom-right corners cut, or a circle, lit while pressed.
class HudFrame : public Platform::Ui::Element {
public:
    static constexpr Platform::Color Fill{1.0f, 1.0f, 1.0f, 0.07f};       // at rest
    static constexpr Platform::Color Stroke{1.0f, 1.0f, 1.0f, 0.42f};     // outline at rest
    static constexpr Platform::Color FillOn{0.12f, 0.64f, 1.0f, 0.38f};   // while pressed
    static constexpr Platform::Color StrokeOn{0.45f, 0.85f, 1.0f, 0.95f}; // outline while pressed
    static constexpr float LineWidth = 2.5f;

    // `_cut`: the chamfer in pixels; `_round`: a circle instead of the chamfered box.
    HudFrame(float _cut, bool _round);

    float cut() const { return m_cut; }
    bool round() const { return m_round; }
    bool pressed() const { return m_pressed; }
    // A change repaints the frame.
    void setPressed(bool _pressed);

    // Replaces Fill at rest while its alpha is above 0.
    Platform::Color tint{0.0f, 0.0f, 0.0f, 0.0f};

    // The drawing, on every repaint.
    void Draw(Platform::Ui::Painter& _painter) const;

private:
    float m_cut;
    bool m_round;
    bool m_pressed = false;
};

} // namespace Bentfold::UI
