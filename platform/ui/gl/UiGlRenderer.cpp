/*
 * Paints a UI draw list with OpenGL ES 3 and lays the result over the framebuffer that was bound
 * on entry. Create builds the programs and the vertex layout; Draw then sizes its own target,
 * uploads the vertices, runs the commands in list order and composites the finished picture.
 * Drawing goes into a multisampled buffer where the driver offers one, resolved to a texture
 * before compositing. Colours stay premultiplied from the first shader to the last blend. All
 * calls need the GL context to be current.
 */
#include "platform/ui/gl/UiGlRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/Log.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gl/GlApi.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/GlTextureCache.h"
#include "platform/ui/GlyphAtlas.h"

namespace Platform::Ui {

namespace {

// Maps UI units, with y down from the top left, to clip space, with y up. With a width of 800 and
// scale 2, uToClip.x is 0.005, so x = 200 lands on 0, the centre, and x = 400 on the right edge.
const char* const VertexSource = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uToClip;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x * uToClip.x - 1.0, 1.0 - aPosition.y * uToClip.y, 0.0, 1.0);
}
)";

// Modes: 0 solid, 1 picture (its row 0 is the bottom), 2 glyph coverage, 3 one colour.
const char* const FragmentSource = R"(#version 300 es
precision mediump float;
uniform int uMode;
uniform sampler2D uTexture;
uniform vec4 uColor;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 color = vColor;
    if (uMode == 1) color *= texture(uTexture, vec2(vUv.x, 1.0 - vUv.y));
    else if (uMode == 2) color.a *= texture(uTexture, vUv).r;
    else if (uMode == 3) color = uColor;
    fragColor = vec4(color.rgb * color.a, color.a);
}
)";

// Makes one triangle from the vertex number alone: corners (0,0), (2,0) and (0,2) become (-1,-1),
// (3,-1) and (-1,3) in clip space, which covers the whole viewport without a vertex buffer.
const char* const CompositeVertexSource = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The picture is already premultiplied, so it is passed on unchanged; multiplying by alpha again
// would darken its soft edges.
const char* const CompositeFragmentSource = R"(#version 300 es
precision mediump float;
uniform sampler2D uUi;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = texture(uUi, vUv); }
)";

} // namespace

// Owns the GL objects and deletes them when destroyed, so the context must still be current then.
// A name of 0 means not created.
struct UiGlRenderer::State {
    GlProgram program;
    GlProgram composite;
    GlTextureCache textures;
    GLuint vertexArray = 0;
    // The composite pass reads no attributes, so it draws with a vertex array that has none
    // enabled.
    GLuint emptyVertexArray = 0;
    GLuint buffer = 0;
    GLuint atlas = 0;
    // Version of the atlas pixels last uploaded, compared to avoid sending them again.
    std::uint64_t atlasVersion = 0;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint stencil = 0;
    // Painted edges are smoothed by drawing into a multisampled picture that is then resolved.
    GLuint samplesFramebuffer = 0;
    GLuint samplesColour = 0;
    int samples = 0;
    int width = 0;
    int height = 0;

    ~State() {
        if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
        if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
        if (buffer) glDeleteBuffers(1, &buffer);
        if (atlas) glDeleteTextures(1, &atlas);
        ReleaseTarget();
    }

    // Setting the names back to 0 lets EnsureTarget and the destructor both call this without
    // deleting anything twice.
    void ReleaseTarget() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colour) glDeleteTextures(1, &colour);
        if (stencil) glDeleteRenderbuffers(1, &stencil);
        if (samplesFramebuffer) glDeleteFramebuffers(1, &samplesFramebuffer);
        if (samplesColour) glDeleteRenderbuffers(1, &samplesColour);
        framebuffer = colour = stencil = samplesFramebuffer = samplesColour = 0;
    }

    // The UI's own picture with a stencil, remade when the size changes.
    bool EnsureTarget(int _width, int _height) {
        if (framebuffer && width == _width && height == _height) return true;
        ReleaseTarget();
        width = _width;
        height = _height;
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The texture has no mipmaps, so the default minifying filter would leave it incomplete.
        // Nearest is enough, as it is composited one texel to a pixel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // Uses at most 4 samples. Below 2 there is nothing to smooth, so samples becomes 0 and
        // drawing goes straight into the texture's framebuffer.
        samples = std::min(4, static_cast<int>(maxSamples));
        if (samples < 2) samples = 0;
        glGenRenderbuffers(1, &stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, stencil);
        // The stencil must have as many samples as the colour buffer it is attached beside; a
        // count of 0 gives ordinary storage, which suits the plain texture.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        if (samples == 0) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
            return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        // With multisampling this framebuffer only receives the resolved colour, so it gets no
        // stencil.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        glGenRenderbuffers(1, &samplesColour);
        glBindRenderbuffer(GL_RENDERBUFFER, samplesColour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenFramebuffers(1, &samplesFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, samplesFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, samplesColour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    void UploadAtlas(const GlyphAtlas& _atlas) {
        if (!atlas) {
            glGenTextures(1, &atlas);
            glBindTexture(GL_TEXTURE_2D, atlas);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        // The atlas is bound even when its pixels are current, because an image command may have
        // put another texture on unit 0 since the last text.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas);
        if (atlasVersion == _atlas.version()) return;
        // Atlas rows are tightly packed, one byte a pixel, so the default alignment of 4 must not
        // be assumed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::Size, GlyphAtlas::Size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     _atlas.pixels().data());
        atlasVersion = _atlas.version();
    }
};

UiGlRenderer::UiGlRenderer() : m_state(std::make_unique<State>()) {
    // The default picture source; Draw goes through this hook and not straight to Picture. It
    // captures this, so the renderer must not move in memory.
    images = [this](const ImageSource& _image) { return Picture(_image); };
}

UiGlRenderer::~UiGlRenderer() = default;

std::unique_ptr<UiGlRenderer> UiGlRenderer::Create() {
    std::unique_ptr<UiGlRenderer> renderer(new UiGlRenderer());
    State& state = *renderer->m_state;
    if (!state.program.Build("ui", VertexSource, FragmentSource) ||
        !state.composite.Build("ui composite", CompositeVertexSource, CompositeFragmentSource)) {
        return nullptr;
    }
    glGenVertexArrays(1, &state.vertexArray);
    glGenVertexArrays(1, &state.emptyVertexArray);
    glGenBuffers(1, &state.buffer);
    // The vertex array records the attribute layout together with the buffer bound here, so Draw
    // only has to refill that buffer. The attribute numbers match the locations in VertexSource.
    glBindVertexArray(state.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, state.buffer);
    const GLsizei stride = sizeof(DrawVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(DrawVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("[UI] OpenGL error " + std::to_string(error) + " while starting the UI renderer");
        return nullptr;
    }
    return renderer;
}

std::shared_ptr<Texture2D> UiGlRenderer::Picture(const ImageSource& _image) {
    // Looked up by path alone, and failures are stored as null, so a path is tried once.
    auto found = m_loaded.find(_image.path);
    if (found != m_loaded.end()) return found->second;
    std::shared_ptr<Texture2D> texture = Texture2D::LoadFromFile(_image.path);
    if (texture) {
        texture->wrapMode = TextureWrapMode::Clamp;
        texture->filterMode = FilterMode::Bilinear;
    }
    // A picture that does not load is logged once and then draws nothing.
    m_loaded.emplace(_image.path, texture);
    return texture;
}

void UiGlRenderer::Draw(const DrawList& _list, const GlyphAtlas& _atlas, float _scale, int _width, int _height) {
    if (_list.commands.empty() || _width <= 0 || _height <= 0) return;
    State& state = *m_state;
    // Remembered before EnsureTarget, which binds framebuffers of its own.
    GLint host = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &host);
    if (!state.EnsureTarget(_width, _height)) {
        Log::Error("[UI] the UI's target is not complete");
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(host));
        return;
    }

    // The list's vertices, then a covering rectangle for each painted shape.
    std::vector<DrawVertex> vertices = _list.vertices;
    // For a fill or stroke, the index of the first of its six covering vertices; other commands
    // leave it at 0 and do not read it.
    std::vector<std::size_t> covers(_list.commands.size(), 0);
    for (std::size_t i = 0; i < _list.commands.size(); ++i) {
        const DrawCommand& command = _list.commands[i];
        if (command.kind != DrawKind::Fill && command.kind != DrawKind::Stroke) continue;
        covers[i] = vertices.size();
        const Rect& box = command.bounds;
        // One unit wider on each side so that the cover reaches every marked edge pixel. A mark
        // left outside it would stay in the stencil and show up in a later shape.
        const Vec2 corners[4] = {{box.x - 1.0f, box.y - 1.0f},
                                 {box.xMax() + 1.0f, box.y - 1.0f},
                                 {box.xMax() + 1.0f, box.yMax() + 1.0f},
                                 {box.x - 1.0f, box.yMax() + 1.0f}};
        for (int index : {0, 1, 2, 0, 2, 3}) vertices.push_back({corners[index], {0.0f, 0.0f}, command.color});
    }

    glBindFramebuffer(GL_FRAMEBUFFER, state.samples ? state.samplesFramebuffer : state.framebuffer);
    glViewport(0, 0, _width, _height);
    glDisable(GL_DEPTH_TEST);
    // Fills need both triangle directions drawn, since the back faces do the subtracting.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Clearing obeys the write masks, so colour and stencil writes are opened first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // colours leave the shader premultiplied

    state.program.Use();
    state.program.Set("uToClip",
                      Vec2{2.0f * _scale / static_cast<float>(_width), 2.0f * _scale / static_cast<float>(_height)});
    state.program.Set("uTexture", 0);
    glBindVertexArray(state.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, state.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(DrawVertex)), vertices.data(),
                 GL_STREAM_DRAW);

    for (std::size_t i = 0; i < _list.commands.size(); ++i) {
        const DrawCommand& command = _list.commands[i];
        if (command.clip) {
            const Rect& clip = *command.clip;
            // Rounded outwards to whole pixels and flipped, as GL counts rows from the bottom.
            // With height 600 and scale 1.5, a clip from y 11 to 30 covers rows 16 to 45, so the
            // scissor starts at 555 and is 29 high. A negative size would be a GL error, hence the
            // max with 0.
            const int x0 = static_cast<int>(std::floor(clip.x * _scale));
            const int x1 = static_cast<int>(std::ceil(clip.xMax() * _scale));
            const int y0 = static_cast<int>(std::floor(clip.y * _scale));
            const int y1 = static_cast<int>(std::ceil(clip.yMax() * _scale));
            glEnable(GL_SCISSOR_TEST);
            glScissor(x0, _height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        const GLint first = static_cast<GLint>(command.firstVertex);
        const GLsizei count = static_cast<GLsizei>(command.vertexCount);
        switch (command.kind) {
        case DrawKind::Solid:
            state.program.Set("uMode", 0);
            glDrawArrays(GL_TRIANGLES, first, count);
            break;
        case DrawKind::Image: {
            std::shared_ptr<Texture2D> picture = images ? images(command.image) : nullptr;
            // Leaves the switch only; the commands after it are still drawn.
            if (!picture) break;
            state.textures.Bind(picture, 0);
            state.program.Set("uMode", 1);
            glDrawArrays(GL_TRIANGLES, first, count);
            break;
        }
        case DrawKind::Text:
            state.UploadAtlas(_atlas);
            state.program.Set("uMode", 2);
            glDrawArrays(GL_TRIANGLES, first, count);
            break;
        case DrawKind::Fill:
        case DrawKind::Stroke:
            // Mark the covered pixels in the stencil, then colour them once and clear the marks.
            glEnable(GL_STENCIL_TEST);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            if (command.kind == DrawKind::Fill) {
                glStencilFunc(GL_ALWAYS, 0, 0xFF);
                // Front faces add one and back faces subtract one, which gives the nonzero winding
                // rule: an inner outline running the other way leaves 1 - 1 = 0, a hole. The
                // wrapping operations keep the order of the triangles from mattering, where
                // clamping at 0 would lose a subtraction.
                glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
                glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
            } else {
                // Strokes write 1 whatever the direction, so overlapping pieces mark a pixel once
                // and a translucent stroke is not blended twice where it crosses itself.
                glStencilFunc(GL_ALWAYS, 1, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            }
            state.program.Set("uMode", 0);
            glDrawArrays(GL_TRIANGLES, first, count);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // Marks are kept for each sample, so an edge pixel with 2 of its 4 samples marked gets
            // half the colour once resolved. All three outcomes write 0, leaving the stencil empty
            // for the next shape.
            glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
            glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
            state.program.Set("uMode", 3);
            state.program.Set("uColor", command.color);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(covers[i]), 6);
            glDisable(GL_STENCIL_TEST);
            break;
        }
    }
    // Switched off before the resolve and the composite, since the last command's clip would cut
    // both.
    glDisable(GL_SCISSOR_TEST);
    if (state.samples) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, state.samplesFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, state.framebuffer);
        glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }

    // Over the host picture.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(host));
    glViewport(0, 0, _width, _height);
    // Blending is still on with the premultiplied function, so empty parts of the UI picture leave
    // the host's pixels as they were.
    state.composite.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.colour);
    state.composite.Set("uUi", 0);
    glBindVertexArray(state.emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The host's framebuffer is bound again, but its other state is not restored: blending, depth
    // test, culling and scissor stay off, and the viewport keeps the size given here. Whatever
    // draws next must set what it needs.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDepthMask(GL_TRUE);
    state.textures.Sweep();
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        Log::Error("[UI] OpenGL error " + std::to_string(error) + " while drawing the UI");
    }
}

} // namespace Platform::Ui
