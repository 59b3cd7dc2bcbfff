/*
 * Rasterises every glyph of the icon table into a grid image and records one sprite per cell, then
 * writes the image as PNG and the sprite list as JSON. Pixels and sprite rectangles come from the
 * same running index in one pass, so the two files agree cell by cell.
 */
#include "tools/icon-atlas/IconAtlasWriter.h"

#include <algorithm>

#include "game/ui/kit/IconSprites.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"
#include "platform/render/Image.h"
#include "platform/ui/Font.h"
#include "platform/ui/scene/SpriteAtlas.h"

namespace Bentfold::Tools {

bool IconAtlasWriter::Write(const std::filesystem::path& _font, const std::filesystem::path& _folder) {
    std::unique_ptr<Platform::Ui::Font> font = Platform::Ui::Font::Load(_font);
    if (!font) return false;
    const auto& names = UI::IconSprites::names();
    // Rounds up so a part-filled last row still gets its cells: 17 names give (17 + 7) / 8 = 3
    // rows, 288 pixels high.
    const int rows = (static_cast<int>(names.size()) + Columns - 1) / Columns;
    Platform::Ui::SpriteAtlas atlas;
    atlas.texture = "UI/IconAtlas.png";
    atlas.width = Columns * Cell;
    atlas.height = rows * Cell;
    // Empty pixels are white with zero alpha, so filtering at a glyph's edge fades it out without
    // darkening it.
    Platform::Image image(atlas.width, atlas.height, {255, 255, 255, 0});
    const float em = static_cast<float>(Cell - 2 * Padding);
    int index = 0;
    for (const auto& [glyph, name] : names) {
        // Cells fill row by row: index 10 is column 2 of row 1, at pixel (192, 96).
        const int cellX = (index % Columns) * Cell, cellY = (index / Columns) * Cell;
        ++index;
        // The icon font draws each glyph inside its em square standing on the baseline.
        const Platform::Ui::Font::Bitmap bitmap = font->Rasterize(glyph, em);
        // The origin is a point on the baseline: the ascent, rounded to the nearest pixel, below
        // the padded top of the cell.
        const int originX = cellX + Padding, originY = cellY + Padding + static_cast<int>(font->Ascent(em) + 0.5f);
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                const int px = originX + bitmap.offsetX + x, py = originY + bitmap.offsetY + y;
                // A glyph that overhangs is cut at the cell's border, so it cannot draw into its
                // neighbour; it may still reach into the padding.
                if (px < cellX || py < cellY || px >= cellX + Cell || py >= cellY + Cell) continue;
                const unsigned char alpha = bitmap.pixels[static_cast<std::size_t>(y * bitmap.width + x)];
                image.SetPixel(px, py, {255, 255, 255, alpha});
            }
        }
        // The sprite is the whole cell with its padding, so icons share one size and one baseline.
        atlas.sprites.push_back({"icon_" + name, cellX, cellY, Cell, Cell});
    }
    Platform::Files::CreateFolder((_folder).string());
    if (!image.WritePng((_folder / "IconAtlas.png").string())) return false;
    const std::string json = Platform::Json::Write(atlas);
    if (!Platform::Files::WriteText((_folder / "IconAtlas.json").string(), json + "\n")) {
        Platform::Log::Error("[IconAtlas] cannot write " + (_folder / "IconAtlas.json").string());
        return false;
    }
    return true;
}

} // namespace Bentfold::Tools
