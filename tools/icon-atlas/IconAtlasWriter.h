#pragma once

#include <filesystem>

namespace Bentfold::Tools {

// Writes the icon atlas: every glyph of the UI's icon table drawn white from the icon font into a
// grid of square cells ("IconAtlas.png", coverage as alpha, so the UI tints it), and the atlas file
// naming each cell "icon_" + its name ("IconAtlas.json").
class IconAtlasWriter {
public:
    static constexpr int Cell = 96; // pixels per sprite
    static constexpr int Columns = 8;
    static constexpr int Padding = 4; // empty pixels round each glyph, so filtering never bleeds

    // False, with the reason logged, when the font cannot be read or a file cannot be written.
    static bool Write(const std::filesystem::path& _font, const std::filesystem::path& _folder);
};

} // namespace Bentfold::Tools
