#pragma once

#include <memory>

namespace Platform {
class GlRenderer;
class SdlInput;
class Window;
} // namespace Platform

class ListenerAudioSettings;
class ScreenUi;
class RendererGraphicsSettings;

// The game program: start-up hooks, the window with the GL renderer, sound,
// input, and the frame loop paced by the frame-rate target, starting at "Boot".
// main runs it until the window closes; tests run it headless.
class Program {
public:
    struct Options {
        // No visible window: SDL's offscreen driver. Also taken when there is no display.
        bool offscreen = false;
        // No audio device: sources still keep their playback time.
        bool silent = false;
        int width = 1280;
        int height = 720;
    };

    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False, with the reason logged, when the window or the renderer cannot start.
    bool Start(const Options& _options);
    // One frame; false once the player closed the window.
    bool RunFrame();
    // The quit notice, then everything goes, in the order it came.
    void Stop();

    Platform::GlRenderer* renderer() const { return m_renderer.get(); }
    // The screen's UI panel; none before Start.
    ScreenUi* screenUi() const { return m_ui.get(); }

private:
    // Takes the window's own events from SDL's queue: closing, going to the background.
    bool PollWindowEvents();

    std::unique_ptr<Platform::Window> m_window;
    std::unique_ptr<Platform::GlRenderer> m_renderer;
    std::unique_ptr<ScreenUi> m_ui;
    std::unique_ptr<Platform::SdlInput> m_input;
    std::unique_ptr<RendererGraphicsSettings> m_graphics;
    std::unique_ptr<ListenerAudioSettings> m_audio;
    bool m_started = false;
};
