/*
 * Keeps one UI panel in step with the game through two callbacks. In the input phase Frame updates
 * the panel and feeds it the pointers; later the renderer's overlay validates it again, builds the
 * draw list and draws it. Both callbacks capture this, so the destructor has to unhook them before
 * the panel goes.
 */
#include "app/program/ScreenUi.h"

#include <cmath>
#include <cstdint>

#include "platform/files/Folder.h"
#include "platform/input/PanelInput.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/Time.h"
#include "platform/ui/gl/UiGlRenderer.h"
#include "platform/ui/scene/UiDocument.h"

ScreenUi::ScreenUi(Platform::GlRenderer& _renderer, int _width, int _height) : m_renderer(_renderer) {
    m_fonts.LoadBundled(Platform::Folder::Content().Path());
    Platform::Ui::PanelSettings settings;
    settings.scaleMode = Platform::Ui::ScaleMode::ScaleWithScreenSize;
    settings.referenceResolution = {1920.0f, 1080.0f};
    // The scale follows the height alone: 1280x720 gives 720 / 1080 = 0.667, a panel of 1920 by
    // 1080 units.
    settings.match = 1.0f;
    m_panel = std::make_unique<Platform::Ui::Panel>(settings, &m_measurer);
    m_panel->SetScreen({static_cast<float>(_width), static_cast<float>(_height)});
    m_gl = Platform::Ui::UiGlRenderer::Create();
    Platform::Ui::UiDocument::SetScreenPanel(m_panel.get());
    m_inputHook = Platform::FrameLoop::input.Add([this] { Frame(); });
    m_renderer.overlay = [this](int _width, int _height) {
        if (!m_gl) return;
        // What the frame's components changed is laid out before it is drawn.
        m_panel->Validate();
        m_builder.Build(*m_panel, m_list);
        m_gl->Draw(m_list, m_builder.atlas(), m_panel->scale(), _width, _height);
    };
}

ScreenUi::~ScreenUi() {
    m_renderer.overlay = nullptr;
    Platform::FrameLoop::input.Remove(m_inputHook);
    Platform::Ui::UiDocument::SetScreenPanel(nullptr);
}

void ScreenUi::Frame() {
    // Laid out first, so the frame's touches pick what the player sees.
    const auto now = static_cast<std::int64_t>(std::llround(Platform::Time::unscaledTime() * 1000.0));
    // The panel's clock counts whole milliseconds: 2.0167 s becomes 2017.
    m_panel->Update(now);
    Platform::PanelInput::Feed(*m_panel);
}
