/*
 * Keeps one GL texture per Texture2D id and uploads pixels again only when the version it last
 * uploaded differs from the texture's. Bind creates, refreshes and configures the copy in one go,
 * while Sweep deletes copies whose texture has expired. Entries hold weak pointers, so being
 * cached does not keep a texture alive. The functions make GL calls, so they need the context
 * current on the calling thread.
 */
#include "platform/render/gl/GlTextureCache.h"

#include <cstring>
#include <vector>

namespace Platform {

GlTextureCache::~GlTextureCache() {
    for (auto& [id, entry] : m_entries) glDeleteTextures(1, &entry.name);
}

void GlTextureCache::Bind(const std::shared_ptr<Texture2D>& _texture, int _unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(_unit));
    Entry& entry = m_entries[_texture->id()];
    entry.texture = _texture;
    if (!entry.name) glGenTextures(1, &entry.name);
    glBindTexture(GL_TEXTURE_2D, entry.name);
    if (entry.version != _texture->version()) {
        // Texture coordinate (0, 0) is the picture's bottom-left corner, and GL takes rows bottom first.
        const Image& image = _texture->image();
        std::size_t stride = static_cast<std::size_t>(image.width()) * 4;
        std::vector<uint8_t> rows(image.pixels().size());
        for (int y = 0; y < image.height(); ++y) {
            // The row order is reversed here: in a picture 4 rows high, y = 0 receives source row
            // 3 and y = 3 receives source row 0.
            std::memcpy(rows.data() + static_cast<std::size_t>(y) * stride,
                        image.pixels().data() + static_cast<std::size_t>(image.height() - 1 - y) * stride, stride);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rows.data());
        // The minifying filters below all read mipmaps, so the smaller levels must be rebuilt
        // after each upload of level 0.
        glGenerateMipmap(GL_TEXTURE_2D);
        entry.version = _texture->version();
    }
    // Set on each bind, not just on upload, so a changed wrap or filter mode takes effect without
    // a new version.
    GLint wrap = _texture->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    GLint magnify = _texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint minify = _texture->filterMode == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
                   : _texture->filterMode == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                                  : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
}

void GlTextureCache::Sweep() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.texture.expired()) {
            glDeleteTextures(1, &it->second.name);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Platform
