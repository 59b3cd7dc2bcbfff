#pragma once

#include <chrono>
#include <memory>
#include <string>

struct SDL_Window;

namespace Platform {

struct WindowSettings {
    std::string title = "Bentfold";
    int width = 1280;
    int height = 720;
    // No visible window: SDL's offscreen video driver draws into memory, for
    // tests and screenshots on machines without a display.
    bool offscreen = false;
    bool resizable = true;
};

// An SDL2 window with an OpenGL ES 3.0 context, current on the thread that made
// it (the main thread). One code path on desktop and phone; on the desktop
// through EGL, as on the phone.
class Window {
public:
    // Null, with the reason logged as an error, when SDL's video, the window or an
    // OpenGL ES 3.0 context cannot start.
    static std::unique_ptr<Window> Create(const WindowSettings& _settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pixels the GL context draws into.
    int drawableWidth() const;
    int drawableHeight() const;
    bool offscreen() const { return m_offscreen; }
    SDL_Window* sdlWindow() const { return m_window; }

    // Shows the frame drawn, then waits out the rest of the frame time that
    // Time's target frame rate asks for (no wait when it is 0 or below).
    void Present();

private:
    Window() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    bool m_offscreen = false;
    std::chrono::steady_clock::time_point m_lastPresent{};
};

} // namespace Platform
