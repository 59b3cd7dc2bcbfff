/*
 * Fonts sit in a list in the order they were added, and lookups walk that list from the front. The
 * first font added is therefore both the default for unknown families and the first tried when a
 * glyph is missing.
 */
#include "platform/ui/FontLibrary.h"

#include <utility>

namespace Platform::Ui {

int FontLibrary::LoadBundled(const std::filesystem::path& _contentFolder) {
    int loaded = 0;
    for (std::string_view family : {Regular, Bold, Icons}) {
        const std::filesystem::path file = _contentFolder / "fonts" / (std::string(family) + ".ttf");
        if (Add(std::string(family), file)) ++loaded;
    }
    return loaded;
}

bool FontLibrary::Add(std::string _family, const std::filesystem::path& _file) {
    std::unique_ptr<Font> font = Font::Load(_file);
    if (!font) return false;
    for (Entry& entry : m_fonts) {
        if (entry.family == _family) {
            // The entry keeps its place in the fallback order, but the old font is destroyed, so
            // pointers to it from Find or FontFor become invalid.
            entry.font = std::move(font);
            return true;
        }
    }
    m_fonts.push_back({std::move(_family), std::move(font)});
    return true;
}

const Font* FontLibrary::Find(std::string_view _family) const {
    for (const Entry& entry : m_fonts) {
        if (entry.family == _family) return entry.font.get();
    }
    return m_fonts.empty() ? nullptr : m_fonts.front().font.get();
}

const Font* FontLibrary::FontFor(std::string_view _family, char32_t _codePoint) const {
    const Font* own = Find(_family);
    // Find gives null only when the library is empty.
    if (!own || own->HasGlyph(_codePoint)) return own;
    for (const Entry& entry : m_fonts) {
        if (entry.font.get() != own && entry.font->HasGlyph(_codePoint)) return entry.font.get();
    }
    return own;
}

} // namespace Platform::Ui
