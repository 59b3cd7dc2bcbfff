/*
 * Owns a framebuffer with its colour texture and optional depth buffer, and remakes all of them
 * together when the requested size or format differs. Call Ensure before Bind: it leaves a remade
 * framebuffer bound but binds nothing when all matches, and it never sets the viewport.
 */
#include "platform/render/gl/GlRenderTarget.h"

#include <utility>

namespace Platform {

// Taking the names and leaving 0 keeps the moved-from object's destructor from deleting them. Its
// framebuffer of 0 also makes a later Ensure build anew.
GlRenderTarget::GlRenderTarget(GlRenderTarget&& _other) noexcept
    : m_framebuffer(std::exchange(_other.m_framebuffer, 0u)), m_texture(std::exchange(_other.m_texture, 0u)),
      m_depth(std::exchange(_other.m_depth, 0u)), m_width(_other.m_width), m_height(_other.m_height),
      m_halfFloat(_other.m_halfFloat), m_hasDepth(_other.m_hasDepth) {}

GlRenderTarget::~GlRenderTarget() { Release(); }

void GlRenderTarget::Release() {
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture) glDeleteTextures(1, &m_texture);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
    m_framebuffer = m_texture = m_depth = 0;
    m_width = m_height = 0;
}

bool GlRenderTarget::Ensure(int _width, int _height, bool _halfFloat, bool _depth) {
    if (m_framebuffer && _width == m_width && _height == m_height && _halfFloat == m_halfFloat &&
        _depth == m_hasDepth) {
        return true;
    }
    Release();
    m_width = _width;
    m_height = _height;
    m_halfFloat = _halfFloat;
    m_hasDepth = _depth;
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Null data reserves the storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, _halfFloat ? GL_RGBA16F : GL_RGBA8, _width, _height, 0, GL_RGBA,
                 _halfFloat ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, and GL's default minifying filter expects mipmaps, so
    // without this it could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
    if (_depth) {
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    }
    // OpenGL ES 3.0 itself does not promise rendering to half-float colour; that takes an
    // extension, so a half-float target can fail where an 8-bit one works.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlRenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glViewport(0, 0, m_width, m_height);
}

} // namespace Platform
