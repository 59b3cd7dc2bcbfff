/*
 * Moves the shown style of an element from one cascaded style to the next over time. Each element
 * holds two styles: m_target, the last cascade result, and m_computed, the values shown. Restyle
 * compares the new cascade with m_target, starts or drops entries in m_transitions, and then calls
 * Advance, which writes the values for the given time into m_computed and removes finished
 * entries. Both need times from the same clock. The per-field code is generated from
 * BENTFOLD_UI_STYLE_FIELDS.
 */
#include "platform/ui/StyleTransitions.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "platform/ui/Element.h"

namespace Platform::Ui {

namespace {

// Numbers the rows of the property list from 0 in list order; StyleTransition::field holds one of
// these numbers.
enum FieldIndex : int {
#define BENTFOLD_UI_FIELD_INDEX(Type, field, css, initial, inherited, parse) Field_##field,
    BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_FIELD_INDEX)
#undef BENTFOLD_UI_FIELD_INDEX
};

// Names the same types as the TransitionValue variant. A further type has to be added to both,
// along with its own Mix and CanBlend overloads.
template <class T>
constexpr bool Blendable = std::is_same_v<T, float> || std::is_same_v<T, Color> || std::is_same_v<T, Vec2> ||
                           std::is_same_v<T, Length> || std::is_same_v<T, Translate>;

float Mix(float _a, float _b, float _t) { return _a + (_b - _a) * _t; }
Color Mix(Color _a, Color _b, float _t) {
    return {Mix(_a.r, _b.r, _t), Mix(_a.g, _b.g, _t), Mix(_a.b, _b.b, _t), Mix(_a.a, _b.a, _t)};
}
Vec2 Mix(Vec2 _a, Vec2 _b, float _t) { return {Mix(_a.x, _b.x, _t), Mix(_a.y, _b.y, _t)}; }
// Takes the unit of _b, which is right only because CanBlend lets a transition start just when
// both units are equal.
Length Mix(Length _a, Length _b, float _t) { return {Mix(_a.value, _b.value, _t), _b.unit}; }
Translate Mix(Translate _a, Translate _b, float _t) { return {Mix(_a.x, _b.x, _t), Mix(_a.y, _b.y, _t)}; }

// Lengths blend only within one unit; auto and a change of unit switch at once.
bool CanBlend(float, float) { return true; }
bool CanBlend(Color, Color) { return true; }
bool CanBlend(Vec2, Vec2) { return true; }
bool CanBlend(Length _a, Length _b) { return _a.unit == _b.unit && !_a.isAuto(); }
bool CanBlend(Translate _a, Translate _b) { return CanBlend(_a.x, _b.x) && CanBlend(_a.y, _b.y); }

// The duration in milliseconds and the easing the style gives a property (0 when not listed).
std::pair<float, Easing> Timing(const ComputedStyle& _style, std::string_view _css) {
    const std::vector<std::string>& names = _style.transitionProperty;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != "all" && names[i] != _css) continue;
        const std::vector<float>& durations = _style.transitionDuration;
        const std::vector<Easing>& easings = _style.transitionTimingFunction;
        // A shorter list repeats by wrapping the index: with three names and durations 1s, 2s the
        // third name uses 2 % 2 = 0, so 1s. An empty list means no duration, hence no transition.
        const float seconds = durations.empty() ? 0.0f : durations[i % durations.size()];
        const Easing easing = easings.empty() ? Easing::Ease : easings[i % easings.size()];
        return {std::max(0.0f, seconds) * 1000.0f, easing};
    }
    return {0.0f, Easing::Ease};
}

// The compile-time test removes std::get for types the variant cannot hold, which would not
// compile; for such fields the function does nothing.
template <class T> void AssignIf(T& _field, const TransitionValue& _value) {
    if constexpr (Blendable<T>) _field = std::get<T>(_value);
}

template <class T> TransitionValue ReadIf(const T& _field) {
    if constexpr (Blendable<T>) {
        return _field;
    } else {
        return 0.0f;
    }
}

// A new cascade value of one field: a transition from the shown value when the style asks for one.
template <class T>
void Consider(std::vector<StyleTransition>& _running, int _field, std::string_view _css, const T& _shown,
              const T& _before, const ComputedStyle& _target, const T& _value, std::int64_t _nowMs) {
    if constexpr (Blendable<T>) {
        // Compares with the previous cascade value, not with the shown one. During a transition
        // the shown value differs from the target, and a restyle that leaves this property alone
        // has to let it run on instead of restarting it.
        if (_value == _before) return;
        std::erase_if(_running, [&](const StyleTransition& _entry) { return _entry.field == _field; });
        const auto [durationMs, easing] = Timing(_target, _css);
        // The new entry starts from what is shown now: if opacity stands at 0.5 on its way from 0
        // to 1 and the target returns to 0, the old entry is already erased and a new one runs
        // from 0.5 to 0 over the full duration. When no entry is added, the new value shows at
        // once.
        if (durationMs > 0.0f && CanBlend(_shown, _value) && !(_shown == _value)) {
            _running.push_back({_field, _shown, _value, _nowMs, durationMs, easing});
        }
    }
}

// Writes a transition's value into the field it runs on.
void Assign(ComputedStyle& _style, int _field, const TransitionValue& _value) {
    switch (_field) {
#define BENTFOLD_UI_ASSIGN(Type, field, css, initial, inherited, parse)                                                \
    case Field_##field:                                                                                                \
        AssignIf(_style.field, _value);                                                                                \
        break;
        BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_ASSIGN)
#undef BENTFOLD_UI_ASSIGN
    default:
        break;
    }
}

// A blendable field's value (unused for the others).
TransitionValue Read(const ComputedStyle& _style, int _field) {
    switch (_field) {
#define BENTFOLD_UI_READ(Type, field, css, initial, inherited, parse)                                                  \
    case Field_##field:                                                                                                \
        return ReadIf(_style.field);
        BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_READ)
#undef BENTFOLD_UI_READ
    default:
        break;
    }
    return 0.0f;
}

// The cubic Bezier timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1) at x = _t.
float Bezier(float _x1, float _y1, float _x2, float _y2, float _t) {
    // Gives one coordinate of the curve at parameter _s. The end points are 0 and 1, so the first
    // Bezier term drops out and the last is just the cube of _s.
    auto curve = [](float _p1, float _p2, float _s) {
        const float u = 1.0f - _s;
        return 3.0f * u * u * _s * _p1 + 3.0f * u * _s * _s * _p2 + _s * _s * _s;
    };
    float low = 0.0f, high = 1.0f, s = _t;
    for (int i = 0; i < 40; ++i) { // x grows with s on every CSS curve, so halving finds it
        s = 0.5f * (low + high);
        if (curve(_x1, _x2, s) < _t) {
            low = s;
        } else {
            high = s;
        }
    }
    // The search found s from the x coordinate; the answer is y at that same s. For ease-in-out at
    // _t = 0.5 it settles at s = 0.5, where y = 0.375 * 1 + 0.125 = 0.5.
    return curve(_y1, _y2, s);
}

} // namespace

float StyleTransitions::Ease(Easing _easing, float _t) {
    const float t = std::clamp(_t, 0.0f, 1.0f);
    switch (_easing) {
    case Easing::Linear:
        return t;
    case Easing::Ease:
        return Bezier(0.25f, 0.1f, 0.25f, 1.0f, t);
    case Easing::EaseIn:
        return Bezier(0.42f, 0.0f, 1.0f, 1.0f, t);
    case Easing::EaseOut:
        return Bezier(0.0f, 0.0f, 0.58f, 1.0f, t);
    case Easing::EaseInOut:
        return Bezier(0.42f, 0.0f, 0.58f, 1.0f, t);
    }
    return t;
}

void StyleTransitions::Restyle(Element& _element, const ComputedStyle& _target, std::int64_t _nowMs) {
    std::vector<StyleTransition>& running = _element.m_transitions;
    // A first style has nothing to move from, so it is shown at once without transitions.
    if (!_element.m_styled) {
        running.clear();
        _element.m_computed = _target;
        _element.m_target = _target;
        _element.m_styled = true;
        return;
    }
    // shown and before refer to the element's own styles, so the Consider calls and the copy into
    // previous have to come before the assignments that overwrite both.
    const ComputedStyle& shown = _element.m_computed;
    const ComputedStyle& before = _element.m_target;
#define BENTFOLD_UI_RESTYLE(Type, field, css, initial, inherited, parse)                                               \
    Consider(running, Field_##field, css, shown.field, before.field, _target, _target.field, _nowMs);
    BENTFOLD_UI_STYLE_FIELDS(BENTFOLD_UI_RESTYLE)
#undef BENTFOLD_UI_RESTYLE
    const ComputedStyle previous = shown;
    _element.m_target = _target;
    _element.m_computed = _target;
    // Running transitions keep showing where they stand until the next advance.
    for (const StyleTransition& transition : running) {
        Assign(_element.m_computed, transition.field, Read(previous, transition.field));
    }
    Advance(_element, _nowMs);
}

bool StyleTransitions::Advance(Element& _element, std::int64_t _nowMs) {
    std::vector<StyleTransition>& running = _element.m_transitions;
    if (running.empty()) return false;
    bool resized = false;
    for (const StyleTransition& transition : running) {
        // Consider stores only durations above zero, so this never divides by zero. A time before
        // the start gives a negative t, which Ease clamps to 0.
        const float t = static_cast<float>(_nowMs - transition.startMs) / transition.durationMs;
        const float eased = Ease(transition.easing, t);
        // From t = 1 on the exact target is used, so no rounding from Bezier or Mix remains once
        // the entry is erased below.
        const TransitionValue value = t >= 1.0f ? transition.to
                                                : std::visit(
                                                      [&](const auto& _from) -> TransitionValue {
                                                          using T = std::decay_t<decltype(_from)>;
                                                          // Both ends hold the same type, since Consider fills
                                                          // them from one T, so this std::get cannot throw.
                                                          return Mix(_from, std::get<T>(transition.to), eased);
                                                      },
                                                      transition.from);
        Assign(_element.m_computed, transition.field, value);
        // Reports to the caller that a Length field was written. Translate contains lengths but is
        // a separate alternative of the variant, so it does not count.
        resized = resized || std::holds_alternative<Length>(value);
    }
    std::erase_if(running, [&](const StyleTransition& _entry) {
        return static_cast<float>(_nowMs - _entry.startMs) >= _entry.durationMs;
    });
    _element.MarkDirtyRepaint();
    return resized;
}

} // namespace Platform::Ui
