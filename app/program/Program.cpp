/*
 * Brings the game up around one window, steps it frame by frame and takes it down again. Start
 * builds in dependency order: component types, window, renderer, input, interface, settings, then
 * the services and the first scene. RunFrame reads the window's events, runs the frame loop and
 * presents the result. m_started ties them together: it turns true only once the window, renderer
 * and interface exist, and RunFrame and Stop do nothing without it, so a failed Start has to undo
 * its own work.
 */
#include "app/program/Program.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "app/program/ListenerAudioSettings.h"
#include "app/program/RendererGraphicsSettings.h"
#include "app/program/ScreenUi.h"
#include "engine/api/KvStartup.h"
#include "features/missions/MissionService.h"
#include "features/mods/service/ModService.h"
#include "features/multiplayer/service/OnlineService.h"
#include "features/scenarios/service/ScenarioService.h"
#include "game/core/sdk/SdkBoot.h"
#include "game/core/services/EngineSettings.h"
#include "game/gameplay/GameplayComponentTypes.h"
#include "game/gameplay/boot/Bootstrapper.h"
#include "game/ui/UiComponentTypes.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/render/Rendering.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/StartupHooks.h"
#include "runtime/components/KvComponentTypes.h"

namespace {

// A variable that is set but empty counts as no display: an empty DISPLAY with WAYLAND_DISPLAY
// unset gives false, and Start then goes offscreen.
bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Only enters the hooks; Start runs them phase by phase. The Earliest ones run before there is a
// window, so they must not need one, while the services start with renderer, input and settings in
// place.
void AddStartupHooks() {
    // Scene and template files can hold the physics, rendering and game components from the first scene on.
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "PhysicsComponentTypes",
                                Platform::PhysicsComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "RenderComponentTypes",
                                Platform::RenderComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "KvComponentTypes", KvComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "VehicleComponentTypes",
                                Bentfold::Vehicles::VehicleComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "GameplayComponentTypes",
                                Bentfold::Gameplay::GameplayComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::Earliest, "UiComponentTypes",
                                Bentfold::UI::UiComponentTypes::Register);
    Platform::StartupHooks::Add(Platform::StartupPhase::BeforeFirstScene, "SdkBoot", Bentfold::Sdk::SdkBoot::Start);
    // The features plug in here and nowhere else; the game runs with any of them left out.
    Platform::StartupHooks::Add(Platform::StartupPhase::BeforeFirstScene, "MissionService",
                                Bentfold::Missions::MissionService::Init);
    Platform::StartupHooks::Add(Platform::StartupPhase::BeforeFirstScene, "ScenarioService",
                                Bentfold::Scenarios::ScenarioService::Init);
    Platform::StartupHooks::Add(Platform::StartupPhase::BeforeFirstScene, "ModService",
                                Bentfold::Mods::ModService::Init);
    Platform::StartupHooks::Add(Platform::StartupPhase::BeforeFirstScene, "OnlineService",
                                Bentfold::Net::OnlineService::Init);
}

} // namespace

// Defined here, where the types that the header only forward-declares are complete, as the
// unique_ptr members need.
Program::Program() = default;

Program::~Program() { Stop(); }

bool Program::Start(const Options& _options) {
    // Before any other code of the system: the physics core binds the C maths library.
    Lattix::KvStartup::BindMathLibrary();
    AddStartupHooks();
    Platform::StartupHooks::Run(Platform::StartupPhase::Earliest);

    Platform::WindowSettings window;
    window.width = _options.width;
    window.height = _options.height;
    window.offscreen = _options.offscreen || !HasDisplay();
    m_window = Platform::Window::Create(window);
    if (!m_window) return false;
    m_renderer = Platform::GlRenderer::Create(*m_window);
    if (!m_renderer) {
        // m_started is still false, so Stop would skip this and the window is released by hand.
        m_window.reset();
        return false;
    }
    Platform::Rendering::Attach(*m_renderer);
    if (!_options.silent) Platform::AudioDevice::Open();
    m_input = std::make_unique<Platform::SdlInput>();
    Platform::Input::AddSource(*m_input);
    // After the input source: the panel takes each frame's touches once the input has read them.
    m_ui = std::make_unique<ScreenUi>(*m_renderer, _options.width, _options.height);
    if (!m_ui->drawable()) {
        // Without its interface the game cannot be played: stop here rather than show a bare world.
        Platform::Log::Error("[Program] the interface cannot be drawn on this GL");
        // Undone by hand, since Stop does nothing before m_started is set. The interface goes
        // before the renderer because its destructor still writes to the renderer's overlay.
        m_ui.reset();
        Platform::Input::RemoveSource(*m_input);
        m_input.reset();
        Platform::AudioDevice::Close();
        Platform::Rendering::Detach();
        m_renderer.reset();
        m_window.reset();
        return false;
    }
    m_graphics = std::make_unique<RendererGraphicsSettings>();
    m_audio = std::make_unique<ListenerAudioSettings>();
    // These are raw pointers and Program keeps the ownership, so Stop has to clear them before it
    // frees the two objects.
    Bentfold::EngineSettings::Use(m_graphics.get(), m_audio.get());
    // Set before the hooks run, so from here on Stop does the whole teardown.
    m_started = true;

    Platform::StartupHooks::Run(Platform::StartupPhase::BeforeFirstScene);
    // The scene may still be loading when Start returns; callers run frames until it is active.
    Platform::SceneManager::LoadSceneAsync(Bentfold::Gameplay::Bootstrapper::BootScene);
    return true;
}

// Takes only the events from SDL_QUIT to SDL_APP_DIDENTERFOREGROUND and leaves keys, mouse and
// touches in SDL's queue. A quit does not end the loop, so the rest of the range is drained too.
bool Program::PollWindowEvents() {
    bool open = true;
    SDL_Event event;
    // SDL_PeepEvents gathers nothing new by itself; without the pump it would see only what is
    // already queued.
    SDL_PumpEvents();
    const Uint32 first = SDL_QUIT, last = SDL_APP_DIDENTERFOREGROUND;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, first, last) > 0) {
        switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            open = false;
            break;
        case SDL_APP_DIDENTERBACKGROUND:
            Platform::FrameLoop::SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Platform::FrameLoop::SetPaused(false);
            break;
        default:
            break;
        }
    }
    return open;
}

bool Program::RunFrame() {
    if (!m_started) return false;
    if (!PollWindowEvents()) return false;
    Platform::FrameLoop::RunFrame();
    // Shows the frame and waits out the rest of the frame time the target asks for.
    m_window->Present();
    return true;
}

void Program::Stop() {
    if (!m_started) return;
    // Cleared first, so a second call, such as the destructor's after main's, returns at once.
    m_started = false;
    // Listeners hear of the quit while the settings, interface and renderer are still in place.
    m_graphics->Quitting();
    // Components write what they keep (the save) and every object goes while GL still lives.
    Platform::FrameLoop::Quit();
    Bentfold::EngineSettings::Use(nullptr, nullptr);
    m_ui.reset();
    Platform::Input::RemoveSource(*m_input);
    m_input.reset();
    Platform::AudioDevice::Close();
    Platform::Rendering::Detach();
    m_audio.reset();
    m_graphics.reset();
    // The renderer was made on the window, so it goes first.
    m_renderer.reset();
    m_window.reset();
}
