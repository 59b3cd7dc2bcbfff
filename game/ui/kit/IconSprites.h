#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ImageSource.h"
#include "platform/ui/TextElement.h"

namespace Bentfold::UI {

// Icon glyphs drawn as sprites of the icon atlas where it has one; a glyph without a sprite (or
// without the atlas) stays a glyph of the icon font.
class IconSprites {
public:
    static constexpr const char* AtlasPath = "UI/IconAtlas";
    static constexpr const char* SpriteClass = "icon--sprite";
    static constexpr const char* ImageClass = "icon-img";
    static constexpr float Scale = 1.22f;
    static constexpr std::int64_t SyncIntervalMs = 120;

    // Glyph code point to sprite name (the atlas holds them as "icon_" + name).
    static const std::map<char16_t, std::string>& names();

    // The sprite of a text that is exactly one glyph with a sprite in the atlas.
    static std::optional<Platform::Ui::ImageSource> Get(std::string_view _glyph);

    // A one-glyph label with a sprite becomes that sprite: an image child drawn in the label's text
    // colour, kept sized to the font on geometry changes and every 120 ms.
    template <class T> static std::shared_ptr<T> Apply(std::shared_ptr<T> _label) {
        if (_label) ApplyTo(*_label);
        return _label;
    }
    static void ApplyTo(Platform::Ui::TextElement& _label);
    // Sizes, centres and tints the image; writes only what changed.
    static void Sync(Platform::Ui::TextElement& _label, Platform::Ui::Element& _image);

private:
    // Sprite name (without "icon_") to sprite, built at the first look-up and never rebuilt.
    static const std::map<std::string, Platform::Ui::ImageSource>& sprites();
};

} // namespace Bentfold::UI
