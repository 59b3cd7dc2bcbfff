#pragma once

#include "platform/render/gl/GlApi.h"

namespace Platform {

// A framebuffer with one colour texture (8-bit or half-float RGBA, filtered
// linearly, clamped) and, when asked, a depth buffer. Ensure remakes it only
// when the size or format changes.
class GlRenderTarget {
public:
    GlRenderTarget() = default;
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;
    GlRenderTarget(GlRenderTarget&& _other) noexcept;
    ~GlRenderTarget();

    // False when the framebuffer is not complete.
    bool Ensure(int _width, int _height, bool _halfFloat, bool _depth);
    // Binds it for drawing, with the viewport over all of it.
    void Bind() const;
    GLuint framebuffer() const { return m_framebuffer; }
    GLuint texture() const { return m_texture; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    void Release();

    GLuint m_framebuffer = 0;
    GLuint m_texture = 0;
    GLuint m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_halfFloat = false;
    bool m_hasDepth = false;
};

} // namespace Platform
