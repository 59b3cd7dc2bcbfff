#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"

namespace Platform::Ui {

// The fonts text is measured with, by family name (the font-family style value). The bundled
// fonts live in the content folder's "fonts" folder, where the build puts them.
class FontLibrary {
public:
    static constexpr std::string_view Regular = "Roboto-Regular"; // Latin and Cyrillic; the default
    static constexpr std::string_view Bold = "Roboto-Bold";
    static constexpr std::string_view Icons = "MaterialIcons-Regular"; // icon glyphs at private-use code points

    // Loads the bundled fonts ("<family>.ttf") from `_contentFolder`/fonts; returns how many loaded.
    int LoadBundled(const std::filesystem::path& _contentFolder);
    // Adds a font under a family name; false (logged) when the file is not a font.
    bool Add(std::string _family, const std::filesystem::path& _file);

    // The family's font; the empty or an unknown family gives the first font added (none if none).
    const Font* Find(std::string_view _family) const;
    // The font that draws a code point: the family's own, else the first other font that has the
    // glyph, else the family's own (which draws its missing-glyph box).
    const Font* FontFor(std::string_view _family, char32_t _codePoint) const;

private:
    struct Entry {
        std::string family;
        std::unique_ptr<Font> font;
    };

    std::vector<Entry> m_fonts;
};

} // namespace Platform::Ui
