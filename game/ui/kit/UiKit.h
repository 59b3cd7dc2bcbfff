#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Label.h"

namespace Bentfold::UI {

// Class names for the kit's functions; empty entries are skipped.
using Classes = std::vector<std::string_view>;

// The element factory every screen builds with. Each function returns what it made, so calls chain;
// the look comes from the style sheets, the code only sets class names.
class UiKit {
public:
    static constexpr const char* Hidden = "hidden";
    static constexpr const char* CoinGlyph = "\xEE\x88\xA7"; // U+E227

    template <class T> static std::shared_ptr<T> With(std::shared_ptr<T> _e, const Classes& _classes) {
        for (std::string_view name : _classes) _e->AddClass(name);
        return _e;
    }
    template <class T> static std::shared_ptr<T> Into(std::shared_ptr<T> _e, Platform::Ui::Element& _parent) {
        _parent.Add(_e);
        return _e;
    }

    static std::shared_ptr<Platform::Ui::Element> Box(const Classes& _classes = {});
    // A label with the text; a one-glyph text with a sprite becomes the sprite.
    static std::shared_ptr<Platform::Ui::Label> Text(std::string _text, const Classes& _classes = {});
    // A label bound to a localization key.
    static std::shared_ptr<Platform::Ui::Label> Loc(std::string _key, const Classes& _classes = {});
    static std::shared_ptr<Platform::Ui::Label> Icon(std::string _glyph, const Classes& _classes = {});
    static std::shared_ptr<Platform::Ui::Button> Button(std::string _locKey, std::string _icon,
                                                        std::function<void()> _onClick, const Classes& _classes = {});
    // The game's logo: its text is the one fixed text that is not localized.
    static std::shared_ptr<Platform::Ui::Element> Logo(const Classes& _classes = {});
    static std::shared_ptr<Platform::Ui::Element> Price(std::int64_t _value, const Classes& _classes = {});
    // Digit groups of three separated by a space: 2 500 000.
    static std::string FormatCoins(std::int64_t _value);
    // A bar whose fill is clamp(_value01, 0, 1) of its width.
    static std::shared_ptr<Platform::Ui::Element> Bar(float _value01, std::shared_ptr<Platform::Ui::Element>& _fill);
    static void SetVisible(Platform::Ui::Element& _e, bool _visible);
    // The picture as the element's background: a path below the content's "resources", or a full
    // path (a mod's picture); an empty path shows none.
    static void SetBackground(Platform::Ui::Element& _e, const std::string& _path);
};

} // namespace Bentfold::UI
