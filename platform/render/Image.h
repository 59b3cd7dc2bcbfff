#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Color.h"

namespace Platform {

// A picture of 8-bit RGBA pixels, rows from the top down. Textures are made from
// one; screenshots come back as one.
class Image {
public:
    struct Pixel {
        uint8_t r, g, b, a;

        bool operator==(const Pixel&) const = default;
    };

    Image() = default;
    // _width by _height pixels of _fill.
    Image(int _width, int _height, Pixel _fill = {0, 0, 0, 255});

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }
    // width() * height() * 4 bytes.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    std::vector<uint8_t>& pixels() { return m_pixels; }

    // (0, 0) is the top-left pixel; coordinates are not checked.
    Pixel GetPixel(int _x, int _y) const;
    void SetPixel(int _x, int _y, Pixel _pixel);

    // A PNG (or any other format stb_image reads) from memory or a file; nothing,
    // with an error logged, when it cannot be read or does not decode.
    static std::optional<Image> Decode(std::span<const uint8_t> _bytes, const std::string& _name = "image");
    static std::optional<Image> Load(const std::string& _path);

    std::vector<uint8_t> EncodePng() const;
    // False, with an error logged, when the file cannot be written.
    bool WritePng(const std::string& _path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

} // namespace Platform
