/*
 * Keeps RGBA pixels in one flat byte vector and converts image files to and from it through the
 * stb libraries. Load reads a file and hands its bytes to Decode; WritePng writes out what
 * EncodePng returns. The stb function bodies are compiled here, so no other source file of the
 * program may define the same implementation macros. Their stdio parts are switched off, which
 * leaves file access to Files.
 */
#include "platform/render/Image.h"

#include <cstring>

#include "platform/base/Log.h"
#include "platform/files/Files.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace Platform {

// Negative sizes become 0. The byte count uses the clamped members, which works because they are
// declared before m_pixels and so are initialised first.
Image::Image(int _width, int _height, Pixel _fill)
    : m_width(_width > 0 ? _width : 0), m_height(_height > 0 ? _height : 0),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4) {
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) {
        m_pixels[i] = _fill.r;
        m_pixels[i + 1] = _fill.g;
        m_pixels[i + 2] = _fill.b;
        m_pixels[i + 3] = _fill.a;
    }
}

Image::Pixel Image::GetPixel(int _x, int _y) const {
    // Rows follow each other without padding: in an image 10 pixels wide, (3, 2) starts at byte (2
    // * 10 + 3) * 4 = 92.
    const uint8_t* p = m_pixels.data() + (static_cast<std::size_t>(_y) * m_width + _x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int _x, int _y, Pixel _pixel) {
    uint8_t* p = m_pixels.data() + (static_cast<std::size_t>(_y) * m_width + _x) * 4;
    p[0] = _pixel.r;
    p[1] = _pixel.g;
    p[2] = _pixel.b;
    p[3] = _pixel.a;
}

std::optional<Image> Image::Decode(std::span<const uint8_t> _bytes, const std::string& _name) {
    int width = 0, height = 0, channels = 0;
    // stb takes the length as an int, so longer input is refused before the cast. The final 4 asks
    // for RGBA whatever the file holds, and the size of the copy below relies on it.
    stbi_uc* data = _bytes.size() > 0x7FFFFFFFu ? nullptr
                                                : stbi_load_from_memory(_bytes.data(), static_cast<int>(_bytes.size()),
                                                                        &width, &height, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        Log::Error("[Image] '" + _name + "' does not decode: " + (reason ? reason : "too large"));
        return std::nullopt;
    }
    Image image;
    image.m_width = width;
    image.m_height = height;
    image.m_pixels.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(data);
    return image;
}

std::optional<Image> Image::Load(const std::string& _path) {
    std::optional<std::vector<uint8_t>> bytes = Files::ReadBytes(_path);
    if (!bytes) {
        Log::Error("[Image] '" + _path + "' cannot be read");
        return std::nullopt;
    }
    return Decode(*bytes, _path);
}

std::vector<uint8_t> Image::EncodePng() const {
    std::vector<uint8_t> png;
    if (empty()) return png;
    // stb may call this several times, so each piece is appended. The lambda captures nothing, as
    // it must convert to a C function pointer; the vector arrives through the context.
    auto append = [](void* _context, void* _data, int _size) {
        auto* out = static_cast<std::vector<uint8_t>*>(_context);
        const auto* bytes = static_cast<const uint8_t*>(_data);
        out->insert(out->end(), bytes, bytes + _size);
    };
    stbi_write_png_to_func(append, &png, m_width, m_height, 4, m_pixels.data(), m_width * 4);
    return png;
}

bool Image::WritePng(const std::string& _path) const {
    // EncodePng gives no bytes for an empty image, so without this check an empty file would be
    // written.
    if (empty()) {
        Log::Error("[Image] an empty image is not written to '" + _path + "'");
        return false;
    }
    return Files::WriteBytes(_path, EncodePng());
}

} // namespace Platform
