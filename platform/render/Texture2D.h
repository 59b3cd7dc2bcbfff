#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/render/Image.h"

namespace Platform {

enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear, Trilinear };

// A texture: an image on the CPU that renderers upload when it is new or after
// Apply. Shared by the materials that use it (std::shared_ptr).
class Texture2D {
public:
    explicit Texture2D(Image _image, std::string _name = "texture");

    // A texture from a PNG file or PNG bytes (the asset layer wraps these); null,
    // with an error logged, when the file is missing or does not decode.
    static std::shared_ptr<Texture2D> LoadFromFile(const std::string& _path);
    static std::shared_ptr<Texture2D> LoadFromBytes(std::span<const uint8_t> _bytes, std::string _name);
    // The textures shaders fall back on: "white", "black", "grey" and "particle"
    // (a soft round spot); null for other names.
    static std::shared_ptr<Texture2D> Builtin(std::string_view _name);

    std::string name;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Trilinear;

    // Unique for the life of the process, never reused.
    uint64_t id() const { return m_id; }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const Image& image() const { return m_image; }
    // Edit the pixels, then Apply so that renderers upload them again.
    Image& image() { return m_image; }
    void Apply() { ++m_version; }
    uint64_t version() const { return m_version; }

private:
    uint64_t m_id;
    Image m_image;
    uint64_t m_version = 1;
};

} // namespace Platform
