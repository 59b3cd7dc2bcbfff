/*
 * Turns images into shared textures, whether read from a file, decoded from bytes or drawn in
 * code, and numbers each one on construction. Both loaders decode first and construct only on
 * success, so a failed load uses up no id. The built-in textures are all made at the first
 * request, whatever name it asks for, and callers then share the same objects.
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Platform {

namespace {

// Atomic, so textures made on different threads still get different ids. The constructor
// increments before reading, so the first id is 1.
std::atomic<uint64_t> s_lastTextureId{0};

std::shared_ptr<Texture2D> Solid(Image::Pixel _pixel, const char* _name) {
    return std::make_shared<Texture2D>(Image(4, 4, _pixel), _name);
}

std::shared_ptr<Texture2D> SoftSpot() {
    const int size = 64;
    Image image(size, size, {255, 255, 255, 0});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f;
            float dy = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
            // The clamp keeps corners, more than 1 from the centre, at 0; squaring a negative
            // value would make them visible again. Halfway out, fall is 0.5 and alpha is 0.25 *
            // 255, rounded to 64.
            float fall = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            image.SetPixel(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(fall * fall * 255.0f))});
        }
    }
    auto texture = std::make_shared<Texture2D>(std::move(image), "particle");
    texture->wrapMode = TextureWrapMode::Clamp;
    return texture;
}

} // namespace

Texture2D::Texture2D(Image _image, std::string _name)
    : name(std::move(_name)), m_id(++s_lastTextureId), m_image(std::move(_image)) {}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& _path) {
    std::optional<Image> image = Image::Load(_path);
    if (!image) return nullptr;
    return std::make_shared<Texture2D>(std::move(*image), _path);
}

std::shared_ptr<Texture2D> Texture2D::LoadFromBytes(std::span<const uint8_t> _bytes, std::string _name) {
    std::optional<Image> image = Image::Decode(_bytes, _name);
    if (!image) return nullptr;
    return std::make_shared<Texture2D>(std::move(*image), std::move(_name));
}

std::shared_ptr<Texture2D> Texture2D::Builtin(std::string_view _name) {
    static const std::shared_ptr<Texture2D> white = Solid({255, 255, 255, 255}, "white");
    static const std::shared_ptr<Texture2D> black = Solid({0, 0, 0, 255}, "black");
    static const std::shared_ptr<Texture2D> grey = Solid({128, 128, 128, 255}, "grey");
    static const std::shared_ptr<Texture2D> particle = SoftSpot();
    if (_name == "white") return white;
    if (_name == "black") return black;
    if (_name == "grey") return grey;
    if (_name == "particle") return particle;
    return nullptr;
}

} // namespace Platform
