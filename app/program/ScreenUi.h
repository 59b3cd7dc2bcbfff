#pragma once

#include <memory>

#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextMeasurer.h"

namespace Platform {
class GlRenderer;
namespace Ui {
class UiGlRenderer;
}
} // namespace Platform

// The screen's UI panel that every UiDocument of the scenes shows on: laid out 1080 units tall at
// any screen size, fed the frame's touches and mouse after the input hook, stepped on unscaled
// time (so its timers run while the game is paused) and drawn over the finished 3-D frame.
class ScreenUi {
public:
    ScreenUi(Platform::GlRenderer& _renderer, int _width, int _height);
    ~ScreenUi();
    ScreenUi(const ScreenUi&) = delete;
    ScreenUi& operator=(const ScreenUi&) = delete;

    // False when the UI renderer could not start on this GL: nothing is drawn then.
    bool drawable() const { return m_gl != nullptr; }
    Platform::Ui::Panel& panel() { return *m_panel; }
    const Platform::Ui::TextMeasurer& measurer() const { return m_measurer; }

private:
    void Frame();

    Platform::GlRenderer& m_renderer;
    Platform::Ui::FontLibrary m_fonts;
    Platform::Ui::TextMeasurer m_measurer{m_fonts};
    std::unique_ptr<Platform::Ui::Panel> m_panel;
    std::unique_ptr<Platform::Ui::UiGlRenderer> m_gl;
    Platform::Ui::DrawListBuilder m_builder;
    Platform::Ui::DrawList m_list;
    std::uint64_t m_inputHook = 0;
};
