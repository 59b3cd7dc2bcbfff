#pragma once

#include <memory>

#include "platform/ui/DrawList.h"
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

// The screen's UI panel: every enabled UI document shows on it, laid out 1080 units tall, drawn
// over the 3-D picture, fed by the mouse and the touches of each frame.
class ScreenUi {
public:
    // Null when the UI renderer cannot start.
    static std::unique_ptr<ScreenUi> Create(Platform::GlRenderer& _renderer, int _width, int _height);
    ~ScreenUi();
    ScreenUi(const ScreenUi&) = delete;
    ScreenUi& operator=(const ScreenUi&) = delete;

    // After the frame's input was read: pointers to the panel, then its timers, styles and layout.
    void Frame();

    Platform::Ui::Panel& panel() { return *m_panel; }

private:
    explicit ScreenUi(Platform::GlRenderer& _renderer);
    void FeedInput();

    Platform::GlRenderer& m_renderer;
    Platform::Ui::FontLibrary m_fonts;
    Platform::Ui::TextMeasurer m_measurer{m_fonts};
    std::unique_ptr<Platform::Ui::Panel> m_panel;
    std::unique_ptr<Platform::Ui::UiGlRenderer> m_ui;
    Platform::Ui::DrawListBuilder m_builder;
    Platform::Ui::DrawList m_list;
};
