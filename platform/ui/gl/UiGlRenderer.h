#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/ui/DrawList.h"
#include "platform/ui/ImageSource.h"

namespace Platform {
class Texture2D;
}

namespace Platform::Ui {

class GlyphAtlas;

// Draws a UI draw list with OpenGL ES 3.0 over the bound framebuffer (the GL renderer's overlay):
// into a picture of its own with a stencil, which painted fills and strokes cover through, then
// blended over what is there. The picture is multisampled where the GPU can, so painted edges are smooth. Needs the GL
// context current; all its GL is in this folder.
class UiGlRenderer {
public:
    // Null, with the reason logged, when its programs do not build.
    static std::unique_ptr<UiGlRenderer> Create();
    ~UiGlRenderer();
    UiGlRenderer(const UiGlRenderer&) = delete;
    UiGlRenderer& operator=(const UiGlRenderer&) = delete;

    // Pictures by image source; the default loads the source's path as a PNG file once and keeps it.
    std::function<std::shared_ptr<Texture2D>(const ImageSource&)> images;

    // Draws the list over the bound framebuffer of _width x _height pixels at `_scale` pixels
    // per panel unit; leaves blending, stencil and scissor tests off.
    void Draw(const DrawList& _list, const GlyphAtlas& _atlas, float _scale, int _width, int _height);

private:
    struct State;

    UiGlRenderer();
    std::shared_ptr<Texture2D> Picture(const ImageSource& _image);

    std::unique_ptr<State> m_state;
    std::unordered_map<std::string, std::shared_ptr<Texture2D>> m_loaded;
};

} // namespace Platform::Ui
