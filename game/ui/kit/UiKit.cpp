/*
 * Makes the small elements that screens are put together from and gives them their style classes.
 * The larger pieces are built from the smaller: Button, Price, Logo and Bar nest labels and boxes
 * by With and Into. Localized labels go through Localizer and so follow language changes, while
 * glyph labels pass through IconSprites.
 */
#include "game/ui/kit/UiKit.h"

#include <algorithm>
#include <utility>

#include "game/ui/kit/IconSprites.h"
#include "game/ui/kit/Localizer.h"
#include "platform/files/Folder.h"

namespace Bentfold::UI {

using Platform::Ui::Element;
using Platform::Ui::Label;

std::shared_ptr<Element> UiKit::Box(const Classes& _classes) { return With(std::make_shared<Element>(), _classes); }

std::shared_ptr<Label> UiKit::Text(std::string _text, const Classes& _classes) {
    return IconSprites::Apply(With(std::make_shared<Label>(std::move(_text)), _classes));
}

std::shared_ptr<Label> UiKit::Loc(std::string _key, const Classes& _classes) {
    // Binding resolves the key at once, so the label has its text before it is added to a parent.
    return With(Localizer::Bind(std::make_shared<Label>(), std::move(_key)), _classes);
}

std::shared_ptr<Label> UiKit::Icon(std::string _glyph, const Classes& _classes) {
    auto label = std::make_shared<Label>(std::move(_glyph));
    label->AddClass("icon");
    return IconSprites::Apply(With(label, _classes));
}

std::shared_ptr<Platform::Ui::Button> UiKit::Button(std::string _locKey, std::string _icon,
                                                    std::function<void()> _onClick, const Classes& _classes) {
    auto button = std::make_shared<Platform::Ui::Button>(std::move(_onClick));
    button->AddClass("btn");
    With(button, _classes);
    // Icon and label are each added only when given. A button without a key gets "btn--icon"
    // instead of a label, even if it has no icon either.
    if (!_icon.empty())
        Into(IconSprites::Apply(With(std::make_shared<Label>(std::move(_icon)), {"btn__icon"})), *button);
    if (!_locKey.empty()) {
        Into(Loc(std::move(_locKey), {"btn__label"}), *button);
    } else {
        button->AddClass("btn--icon");
    }
    return button;
}

std::shared_ptr<Element> UiKit::Logo(const Classes& _classes) {
    auto logo = With(Box({"logo"}), _classes);
    auto emblem = Into(Box({"logo__emblem"}), *logo);
    auto text = Into(Box({"logo__text"}), *logo);
    auto a = Into(std::make_shared<Label>("MARLO CAR"), *text);
    a->AddClass("logo__a");
    auto b = Into(std::make_shared<Label>("DRIVE"), *text);
    b->AddClass("logo__b");
    // Keeps the parts of the logo from catching pointers.
    for (Element* part : logo->Query({})) part->pickingMode = Platform::Ui::PickingMode::Ignore;
    return logo;
}

std::shared_ptr<Element> UiKit::Price(std::int64_t _value, const Classes& _classes) {
    auto price = With(Box({"price"}), _classes);
    Into(Text(CoinGlyph, {"price__icon"}), *price);
    Into(Text(FormatCoins(_value), {"price__value"}), *price);
    return price;
}

std::string UiKit::FormatCoins(std::int64_t _value) {
    // The magnitude as unsigned, so the smallest 64-bit value keeps its digits.
    const bool negative = _value < 0;
    // Unsigned subtraction wraps modulo 2^64: -5 is cast to 2^64 - 5, and zero minus that is 5.
    // Negating the signed value instead would overflow for the smallest one.
    std::uint64_t magnitude = negative ? 0u - static_cast<std::uint64_t>(_value) : static_cast<std::uint64_t>(_value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever the digits still to come, this one included, are a multiple of
        // three. For 2500000 that is at i = 1 with six left and at i = 4 with three left, giving
        // "2 500 000". The test on i keeps 100 from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(' ');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::shared_ptr<Element> UiKit::Bar(float _value01, std::shared_ptr<Element>& _fill) {
    auto bar = Box({"bar"});
    // Handed out through the reference so that the caller can change the width later.
    _fill = Into(Box({"bar__fill"}), *bar);
    const float value = std::clamp(_value01, 0.0f, 1.0f); // NaN passes as is; treated as empty below
    _fill->style().width = Platform::Ui::Length::Percent((value == value ? value : 0.0f) * 100.0f);
    return bar;
}

void UiKit::SetVisible(Element& _e, bool _visible) { _e.SetClass(Hidden, !_visible); }

void UiKit::SetBackground(Element& _e, const std::string& _path) {
    Platform::Ui::ImageSource image;
    // Content pictures are named below the content's "resources" (as catalogs name them); a
    // picture of a mod comes as its full path.
    if (!_path.empty() && _path.front() != '/' && _path.find("..") == std::string::npos) {
        image.path = Platform::Folder::Content().File("resources/" + _path);
    } else {
        image.path = _path;
    }
    _e.style().backgroundImage = image;
}

} // namespace Bentfold::UI
