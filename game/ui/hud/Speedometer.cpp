/*
 * Builds a rev gauge from text labels and a painted dial. The constructor creates the labels and
 * hooks Draw into the element's painting, while Set feeds in new readings. Set writes the texts at
 * once but passes the revolutions on through m_rpm01, which Draw turns into the value arc and the
 * needle. The number labels depend on the laid-out size, so they are placed on geometry changes,
 * with Set as a fallback until a first placing has worked.
 */
#include "game/ui/hud/Speedometer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "game/ui/kit/UiKit.h"
#include "platform/base/TextFormat.h"
#include "platform/ui/Painter.h"

namespace Bentfold::UI {

using Platform::Vec2;
using Platform::Ui::Length;
using Platform::Ui::LineCap;
using Platform::Ui::Painter;

namespace {

// Measured against the revolutions last stored for drawing, so slow drift adds up until it
// triggers a repaint. On the dial 0.004 is about 1.1 degrees.
constexpr float RepaintStep = 0.004f;
constexpr float ValueArcFrom = 0.002f;
// The number labels sit on this ring inside the dial, offset by half their box.
constexpr float NumberInset = 46.0f;
constexpr float NumberHalfWidth = 20.0f;
constexpr float NumberHalfHeight = 17.0f;

} // namespace

Speedometer::Speedometer() {
    AddClass("gauge");
    // Nine labels, 0 to 8. PlaceNumbers gives out angles in child order, so they must be added in
    // ascending order. Red starts at 7 because 7/8 = 0.875 lies past RedFrom (0.85) and 6/8 = 0.75
    // does not.
    for (int k = 0; k <= Numbers; ++k) {
        UiKit::Into(UiKit::Text(std::to_string(k), {"gauge__number", k >= 7 ? "gauge__number--red" : ""}), *this);
    }
    m_gear = UiKit::Into(UiKit::Text("N", {"gauge__gear"}), *this);
    auto lcd = UiKit::Into(UiKit::Box({"gauge__lcd"}), *this);
    m_speed = UiKit::Into(UiKit::Text("000", {"gauge__speed"}), *lcd);
    UiKit::Into(UiKit::Loc(UnitKey, {"gauge__unit"}), *this);
    // Has to follow the last part added, since the loop reaches just the parts that exist by now.
    for (Element* part : Query({})) part->pickingMode = Platform::Ui::PickingMode::Ignore;
    geometryChanged.Add([this](const Platform::Ui::GeometryChangedEvent&) { PlaceNumbers(); });
    generateVisualContent = [this](Painter& _painter) { Draw(_painter); };
}

// With y pointing down a growing angle runs clockwise: 135 degrees has a negative cosine and a
// positive sine, which is left of and below the centre.
Vec2 Speedometer::Polar(Vec2 _center, float _radius, float _degrees) {
    const float radians = _degrees * std::numbers::pi_v<float> / 180.0f;
    return {_center.x + _radius * std::cos(radians), _center.y + _radius * std::sin(radians)};
}

std::string Speedometer::SpeedText(float _speedKmh) {
    // nearbyint rounds halves to even; the clamp keeps the conversion defined.
    const double rounded = std::nearbyint(std::clamp(static_cast<double>(_speedKmh), -1e9, 1e9));
    // NaN passes through the clamp and the rounding and is unequal to itself, so it reads "000".
    // In the default rounding mode 2.5 gives "002" and 3.5 gives "004".
    const std::int64_t whole = rounded == rounded ? static_cast<std::int64_t>(rounded) : 0;
    return Platform::TextFormat::FormatValue(whole, "000");
}

// The order of the tests is the priority: a stopped engine hides the reverse letter, and reverse
// hides neutral. "N" needs both a near standstill and idle revolutions, so revving on the spot
// shows the gear.
std::string Speedometer::GearText(float _speedKmh, int _gear, float _rpm01, bool _reversing, bool _engineOn) {
    if (!_engineOn) return EngineOff;
    if (_reversing) return "R";
    if (_speedKmh < 1.0f && _rpm01 <= 0.01f) return "N";
    // Gear 0 shows as "1". Widening before the addition keeps the largest int from overflowing.
    return std::to_string(static_cast<std::int64_t>(_gear) + 1);
}

void Speedometer::Set(float _speedKmh, int _gear, float _rpm01, bool _reversing, bool _engineOn) {
    m_speed->SetText(SpeedText(_speedKmh));
    m_gear->SetText(GearText(_speedKmh, _gear, _rpm01, _reversing, _engineOn));
    m_gear->SetClass("gauge__gear--reverse", _reversing);
    // NaN counts as 0. Left as it is, it would fail the comparison below and the needle would stay
    // where it was.
    const float rpm = _rpm01 == _rpm01 ? std::clamp(_rpm01, 0.0f, 1.0f) : 0.0f;
    if (std::abs(rpm - m_rpm01) > RepaintStep) {
        m_rpm01 = rpm;
        MarkDirtyRepaint();
    }
    if (!m_numbersPlaced) PlaceNumbers();
}

void Speedometer::PlaceNumbers() {
    const Platform::Ui::Rect r = contentRect();
    // Leaves m_numbersPlaced unset, so the next Set tries again once the layout has given the
    // gauge a size.
    if (r.width < 10.0f) return;
    const Vec2 c = r.center();
    const float d = std::min(r.width, r.height) / 2.0f - NumberInset;
    int k = 0;
    for (const std::shared_ptr<Element>& child : children()) {
        // Other children are passed over without advancing k. Number 4 lands at 135 + 4 * 270 / 8
        // = 270 degrees, straight up.
        if (!child->HasClass("gauge__number")) continue;
        const Vec2 at = Polar(c, d, Start + static_cast<float>(k) * Sweep / static_cast<float>(Numbers));
        const Length left = Length::Px(at.x - NumberHalfWidth);
        const Length top = Length::Px(at.y - NumberHalfHeight);
        if (child->inlineStyle().left != left) child->style().left = left;
        if (child->inlineStyle().top != top) child->style().top = top;
        ++k;
    }
    m_numbersPlaced = true;
}

void Speedometer::Draw(Painter& _painter) const {
    const Platform::Ui::Rect r = contentRect();
    const Vec2 c = r.center();
    const float radius = std::min(r.width, r.height) / 2.0f - 6.0f;
    // Written as a negation so that a NaN radius returns as well as one that is zero or negative.
    if (!(radius > 0.0f)) return;
    const float end = Start + Sweep * m_rpm01;
    const float arcRadius = radius - 4.0f;

    _painter.fillColor = Face;
    _painter.BeginPath();
    _painter.Arc(c, radius, 0.0f, 360.0f);
    _painter.ClosePath();
    _painter.Fill();

    _painter.lineCap = LineCap::Butt;
    _painter.lineWidth = 6.0f;
    _painter.strokeColor = Track;
    _painter.BeginPath();
    _painter.Arc(c, arcRadius, Start, Start + Sweep);
    _painter.Stroke();

    _painter.strokeColor = RedZone;
    _painter.BeginPath();
    _painter.Arc(c, arcRadius, RedStart, Start + Sweep);
    _painter.Stroke();

    // One path is stroked twice, first wide and translucent for the glow, then narrow on top. Once
    // the end passes RedStart the whole arc turns red, not just the part inside the zone.
    if (m_rpm01 > ValueArcFrom) {
        _painter.BeginPath();
        _painter.Arc(c, arcRadius, Start, end);
        _painter.lineWidth = 16.0f;
        _painter.strokeColor = AccentGlow;
        _painter.Stroke();
        _painter.lineWidth = 6.0f;
        _painter.strokeColor = end > RedStart ? Red : Accent;
        _painter.Stroke();
    }

    // Ticks are 16.875 degrees apart. The even, major ones fall on the angles of the numbers, and
    // the red ones begin at i = 14 (371.25 degrees), as 13 is still at 354.375.
    for (int i = 0; i <= Ticks; ++i) {
        const float angle = Start + static_cast<float>(i) * Sweep / static_cast<float>(Ticks);
        const bool major = i % 2 == 0;
        _painter.lineWidth = major ? 3.0f : 2.0f;
        _painter.strokeColor = angle >= RedStart ? Red : major ? Tick : MinorTick;
        _painter.BeginPath();
        _painter.MoveTo(Polar(c, radius - 14.0f, angle));
        _painter.LineTo(Polar(c, major ? radius - 30.0f : radius - 22.0f, angle));
        _painter.Stroke();
    }

    // Drawn last so that it lies over the arcs and ticks. It starts at 0.52 of the radius, leaving
    // the middle of the dial free.
    _painter.lineCap = LineCap::Round;
    _painter.lineWidth = 5.0f;
    _painter.strokeColor = Red;
    _painter.BeginPath();
    _painter.MoveTo(Polar(c, 0.52f * radius, end));
    _painter.LineTo(Polar(c, radius - 16.0f, end));
    _painter.Stroke();
}

} // namespace Bentfold::UI
