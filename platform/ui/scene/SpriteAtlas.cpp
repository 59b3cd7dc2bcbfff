/*
 * Turns a sprite's pixel rectangle into an image source naming the atlas picture and the region to
 * draw, once the rectangle has been checked against the atlas size.
 */
#include "platform/ui/scene/SpriteAtlas.h"

#include "platform/files/Folder.h"

namespace Platform::Ui {

ImageSource SpriteAtlas::SourceOf(const Sprite& _sprite) const {
    // Wide sums: hostile sizes must not wrap round into range.
    const long long right = static_cast<long long>(_sprite.x) + _sprite.width;
    const long long bottom = static_cast<long long>(_sprite.y) + _sprite.height;
    // The far edges are exclusive: in a picture 64 wide, x 48 with width 16 ends at 64 and passes,
    // while x 49 gives an empty source.
    if (texture.empty() || texture.find("..") != std::string::npos || _sprite.width <= 0 || _sprite.height <= 0 ||
        _sprite.x < 0 || _sprite.y < 0 || right > width || bottom > height) {
        return {};
    }
    ImageSource source;
    source.path = Folder::Content().Path() + "/resources/" + texture;
    source.width = static_cast<float>(width);
    source.height = static_cast<float>(height);
    source.region = {static_cast<float>(_sprite.x), static_cast<float>(_sprite.y), static_cast<float>(_sprite.width),
                     static_cast<float>(_sprite.height)};
    return source;
}

} // namespace Platform::Ui
