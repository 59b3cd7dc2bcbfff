#pragma once

#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/json/Json.h"
#include "platform/ui/ImageSource.h"

namespace Platform::Ui {

// A sprite atlas: one picture and named regions of it, read as a data asset (a built-in
// resource "UI/IconAtlas" is resources/UI/IconAtlas.json beside its picture).
struct SpriteAtlas : Asset {
    struct Sprite {
        std::string name;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // The picture, relative to the content folder's "resources" folder.
    std::string texture;
    int width = 0;
    int height = 0;
    std::vector<Sprite> sprites;

    // A sprite as an image source: the picture's file in the content folder and the region it
    // covers. Sprites outside the picture, or empty, give an empty source.
    ImageSource SourceOf(const Sprite& _sprite) const;
};

BENTFOLD_JSON_RECORD(SpriteAtlas::Sprite, name, x, y, width, height)
BENTFOLD_JSON_RECORD(SpriteAtlas, texture, width, height, sprites)

} // namespace Platform::Ui
