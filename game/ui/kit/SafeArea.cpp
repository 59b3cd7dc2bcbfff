/*
 * Turns the panel's safe-area insets plus a margin into the element's four paddings, now and after
 * each geometry change.
 */
#include "game/ui/kit/SafeArea.h"

#include <cmath>

#include "platform/ui/Panel.h"

namespace Bentfold::UI {

void SafeArea::Apply(Platform::Ui::Element& _element, float _extra) {
    Platform::Ui::Element* element = &_element;
    _element.geometryChanged.Add(
        [element, _extra](const Platform::Ui::GeometryChangedEvent&) { Update(*element, _extra); });
    Update(_element, _extra);
}

void SafeArea::Update(Platform::Ui::Element& _e, float _extra) {
    Platform::Ui::Panel* panel = _e.panel();
    // Insets come from the panel, so an element not yet on one is left as it is until a later
    // call.
    if (!panel) return;
    const Platform::Ui::Edges insets = panel->SafeAreaInsets();
    const float left = insets.left + _extra, top = insets.top + _extra;
    const float right = insets.right + _extra, bottom = insets.bottom + _extra;
    const Platform::Ui::Edges& now = _e.resolvedPadding();
    // New paddings can change the geometry and so call Update again; this test ends that round.
    // With an inset of 44 and a margin of 8 the goal is 52, and a resolved 51.7 is left alone.
    if (std::abs(now.left - left) < 0.5f && std::abs(now.top - top) < 0.5f && std::abs(now.right - right) < 0.5f &&
        std::abs(now.bottom - bottom) < 0.5f) {
        return;
    }
    Platform::Ui::StyleValues& style = _e.style();
    style.paddingLeft = Platform::Ui::Length::Px(left);
    style.paddingTop = Platform::Ui::Length::Px(top);
    style.paddingRight = Platform::Ui::Length::Px(right);
    style.paddingBottom = Platform::Ui::Length::Px(bottom);
}

} // namespace Bentfold::UI
