#include "app/program/ScreenUi.h"

#include <cmath>

#include "platform/files/Folder.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/Time.h"
#include "platform/ui/gl/UiGlRenderer.h"
#include "platform/ui/scene/UiDocument.h"

ScreenUi::ScreenUi(Platform::GlRenderer& _renderer) : m_renderer(_renderer) {}

std::unique_ptr<ScreenUi> ScreenUi::Create(Platform::GlRenderer& _renderer, int _width, int _height) {
    std::unique_ptr<ScreenUi> ui(new ScreenUi(_renderer));
    ui->m_ui = Platform::Ui::UiGlRenderer::Create();
    if (!ui->m_ui) return nullptr;
    ui->m_fonts.LoadBundled(Platform::Folder::Content().Path());
    Platform::Ui::PanelSettings settings;
    settings.scaleMode = Platform::Ui::ScaleMode::ScaleWithScreenSize;
    settings.referenceResolution = {1920.0f, 1080.0f};
    settings.match = 1.0f;
    ui->m_panel = std::make_unique<Platform::Ui::Panel>(settings, &ui->m_measurer);
    ui->m_panel->SetScreen({static_cast<float>(_width), static_cast<float>(_height)});
    Platform::Ui::UiDocument::SetScreenPanel(ui->m_panel.get());
    ScreenUi* raw = ui.get();
    _renderer.overlay = [raw](int _w, int _h) {
        const Platform::Vec2 size{static_cast<float>(_w), static_cast<float>(_h)};
        if (raw->m_panel->screenSize().x != size.x || raw->m_panel->screenSize().y != size.y) {
            raw->m_panel->SetScreen(size);
            raw->m_panel->Validate();
        }
        raw->m_builder.Build(*raw->m_panel, raw->m_list);
        raw->m_ui->Draw(raw->m_list, raw->m_builder.atlas(), raw->m_panel->scale(), _w, _h);
    };
    return ui;
}

ScreenUi::~ScreenUi() {
    m_renderer.overlay = {};
    Platform::Ui::UiDocument::SetScreenPanel(nullptr);
}

void ScreenUi::Frame() {
    FeedInput();
    m_panel->Update(static_cast<std::int64_t>(std::llround(Platform::Time::unscaledTime() * 1000.0)));
}

void ScreenUi::FeedInput() {
    const float height = m_panel->screenSize().y;
    // The platform reports y up from the bottom; the panel takes y down from the top.
    auto toPanel = [height](Platform::Vec2 _p) { return Platform::Vec2{_p.x, height - _p.y}; };
    for (const Platform::Touch& touch : Platform::Input::touches()) {
        const Platform::Vec2 at = toPanel(touch.position);
        switch (touch.phase) {
        case Platform::TouchPhase::Began: m_panel->PointerDown(touch.pointerId, at); break;
        case Platform::TouchPhase::Moved: m_panel->PointerMove(touch.pointerId, at); break;
        case Platform::TouchPhase::Ended: m_panel->PointerUp(touch.pointerId, at); break;
        case Platform::TouchPhase::Canceled: m_panel->PointerCancel(touch.pointerId); break;
        case Platform::TouchPhase::Stationary: break;
        }
    }
    const Platform::Mouse* mouse = Platform::Input::mouse();
    if (!mouse) return;
    const Platform::Vec2 at = toPanel(mouse->position());
    const int id = Platform::Ui::PointerEvent::MousePointerId;
    if (mouse->WasPressedThisFrame(Platform::MouseButton::Left)) m_panel->PointerDown(id, at);
    if (mouse->delta().x != 0.0f || mouse->delta().y != 0.0f) m_panel->PointerMove(id, at);
    if (mouse->WasReleasedThisFrame(Platform::MouseButton::Left)) m_panel->PointerUp(id, at);
    if (mouse->scroll().y != 0.0f) m_panel->Wheel(at, {0.0f, -mouse->scroll().y});
}
