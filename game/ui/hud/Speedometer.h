#pragma once

#include <memory>
#include <string>

#include "platform/base/Color.h"
#include "platform/base/Vec2.h"
#include "platform/ui/Element.h"
#include "platform/ui/Label.h"

namespace Platform::Ui {
class Painter;
}

namespace Bentfold::UI {

// The HUD's round rev gauge ("gauge", not pickable), painted with the vector painter: a dial from
// 135 degrees (bottom left) over the top to 405 degrees (bottom right), clockwise on screen, with a
// red zone over the last 15 %, 17 ticks and a needle at the revolutions; the numbers 0 to 8 around
// it, a three-digit speed read-out and the gear letter.
class Speedometer : public Platform::Ui::Element {
public:
    static constexpr float Start = 135.0f; // degrees clockwise from +x, y down
    static constexpr float Sweep = 270.0f;
    static constexpr int Numbers = 8;
    static constexpr int Ticks = 16; // intervals: 17 ticks
    static constexpr float RedFrom = 0.85f;
    static constexpr float RedStart = Start + Sweep * RedFrom; // 364.5

    static constexpr Platform::Color Accent{0.22f, 0.84f, 1.0f, 1.0f};      // value arc below the red zone
    static constexpr Platform::Color AccentGlow{0.12f, 0.64f, 1.0f, 0.28f}; // glow under the value arc
    static constexpr Platform::Color Red{1.0f, 0.25f, 0.3f, 1.0f};          // red arc, red ticks, needle
    static constexpr Platform::Color Tick{1.0f, 1.0f, 1.0f, 0.85f};         // major ticks
    static constexpr Platform::Color MinorTick{1.0f, 1.0f, 1.0f, 0.45f};
    static constexpr Platform::Color Face{0.03f, 0.05f, 0.08f, 0.55f};
    static constexpr Platform::Color Track{1.0f, 1.0f, 1.0f, 0.12f};
    static constexpr Platform::Color RedZone{1.0f, 0.25f, 0.3f, 0.55f};
    static constexpr const char* EngineOff = "\xE2\x80\x93"; // U+2013, an en dash
    static constexpr const char* UnitKey = "hud.kmh";

    Speedometer();

    // Speed in km/h, gear index (0 is first), revolutions 0..1: the read-outs and, when the drawn
    // revolutions move by more than 0.004, the painting.
    void Set(float _speedKmh, int _gear, float _rpm01, bool _reversing, bool _engineOn);
    // Places the numbers around the dial; nothing while the gauge is narrower than 10.
    void PlaceNumbers();
    // `_center` + `_radius` x (cos, sin) of the angle in degrees.
    static Platform::Vec2 Polar(Platform::Vec2 _center, float _radius, float _degrees);

    // The speed read-out: rounded, halves to even, three digits ("002", "120").
    static std::string SpeedText(float _speedKmh);
    static std::string GearText(float _speedKmh, int _gear, float _rpm01, bool _reversing, bool _engineOn);

    float rpm01() const { return m_rpm01; }
    bool numbersPlaced() const { return m_numbersPlaced; }
    const Platform::Ui::Label& speed() const { return *m_speed; }
    const Platform::Ui::Label& gear() const { return *m_gear; }

    // The drawing, on every repaint.
    void Draw(Platform::Ui::Painter& _painter) const;

private:
    std::shared_ptr<Platform::Ui::Label> m_speed;
    std::shared_ptr<Platform::Ui::Label> m_gear;
    float m_rpm01 = 0.0f;
    bool m_numbersPlaced = false;
};

} // namespace Bentfold::UI
