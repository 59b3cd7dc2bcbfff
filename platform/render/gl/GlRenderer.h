#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/RenderBackend.h"
#include "platform/render/Window.h"

namespace Platform {

// Draws frames with OpenGL ES 3.0 into a Window: per camera a sun shadow map,
// the sky, opaque then transparent surfaces and particles into a scene target
// of render-scale size (half-float when HDR is on and the GPU can draw it),
// then bloom, then the scene stretched over the window. The finished picture
// stays readable until the next frame. All GL of the program is in this folder.
class GlRenderer final : public RenderBackend {
public:
    // Null, with the reason logged as an error, when the window's context is not
    // OpenGL ES 3 or a program does not build.
    static std::unique_ptr<GlRenderer> Create(Window& _window);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    int outputWidth() const override;
    int outputHeight() const override;
    void Render(const RenderFrame& _frame) override;
    std::optional<Image> ReadPixels() override;

    // The context's version text, e.g. "OpenGL ES 3.0 Mesa ...".
    const std::string& version() const;
    // Whether the GPU can draw into half-float targets (HDR and bloom need it).
    bool hdrAvailable() const;
    // Vertex and index bytes sent to the GPU so far.
    uint64_t meshBytesUploaded() const;

    // Draws over each finished picture before it is shown (the UI), with its framebuffer of
    // _width x _height pixels bound; it must leave blending, stencil and scissor tests off.
    std::function<void(int _width, int _height)> overlay;

private:
    struct State;

    explicit GlRenderer(Window& _window);

    Window& m_window;
    std::unique_ptr<State> m_state;
};

} // namespace Platform
