/*
 * Opens an SDL window with an OpenGL ES context and paces its frames. Create fills a Window step
 * by step, so an early return lets the destructor undo just the steps that were reached. Present
 * swaps the buffers, then sleeps until the next frame is due, counting from the time kept by the
 * call before.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <thread>

#include "platform/base/Log.h"
#include "platform/scene/Time.h"

namespace Platform {

namespace {
void Fail(const std::string& _what) { Log::Error("[Render] " + _what + ": " + SDL_GetError()); }
} // namespace

std::unique_ptr<Window> Window::Create(const WindowSettings& _settings) {
    // Hints, not environment variables: the program configures itself in code.
    if (_settings.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // No Window exists yet, so a failure here does not run the destructor's matching
    // SDL_QuitSubSystem.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail("SDL video does not start");
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    window->m_offscreen = _settings.offscreen;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (_settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window->m_window = SDL_CreateWindow(_settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        _settings.width, _settings.height, flags);
    if (!window->m_window) {
        Fail("the window does not open");
        return nullptr;
    }
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (!window->m_context) {
        Fail("no OpenGL ES 3.0 context");
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window->m_window, static_cast<SDL_GLContext>(window->m_context)) != 0) {
        Fail("the OpenGL ES context does not become current");
        return nullptr;
    }
    // The frame-rate target paces presenting; vertical sync would fight it.
    SDL_GL_SetSwapInterval(0);
    return window;
}

Window::~Window() {
    // Reverse order of creation: the context goes before its window, and both before the video
    // subsystem.
    if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::drawableWidth() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    return width;
}

int Window::drawableHeight() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    return height;
}

void Window::Present() {
    SDL_GL_SwapWindow(m_window);
    int target = Time::targetFrameRate();
    auto now = std::chrono::steady_clock::now();
    // A zero m_lastPresent means nothing was presented yet, so the first frame does not wait.
    if (target > 0 && m_lastPresent != std::chrono::steady_clock::time_point{}) {
        auto next = m_lastPresent + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(1.0 / target));
        if (next > now) {
            std::this_thread::sleep_until(next);
            // Keeps the due time, not the wake-up time, so that oversleeping does not add up. At a
            // target of 50, a frame after 100 ms is due at 120; waking at 121 still makes the next
            // due at 140. A frame finished late, at 135, stores 135 instead, so later frames do
            // not rush to catch up.
            now = next;
        }
    }
    m_lastPresent = now;
}

} // namespace Platform
