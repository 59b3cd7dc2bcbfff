#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/Texture2D.h"
#include "platform/render/gl/GlApi.h"

namespace Platform {

// The GPU copies of textures, uploaded when new or after Apply, with mipmaps;
// copies of textures that are gone are freed.
class GlTextureCache {
public:
    GlTextureCache() = default;
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;
    ~GlTextureCache();

    // Binds _texture to texture unit _unit with its wrap and filter modes.
    void Bind(const std::shared_ptr<Texture2D>& _texture, int _unit);
    void Sweep();

private:
    struct Entry {
        std::weak_ptr<Texture2D> texture;
        uint64_t version = 0;
        GLuint name = 0;
    };

    std::unordered_map<uint64_t, Entry> m_entries;
};

} // namespace Platform
