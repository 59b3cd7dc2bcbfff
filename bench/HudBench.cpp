// Frame cost of the driving HUD beside the frame it sits in: the game booted headless into a
// free-roam drive of the first car with the HUD on a screen panel (no GL), then per frame the
// HUD's layout and styles, its touch events, and its painting into a draw list, next to one whole
// frame (physics step, cars, camera, HUD) of the same drive.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/gameplay/GameplayComponentTypes.h"
#include "game/gameplay/session/GameSession.h"
#include "game/ui/UiComponentTypes.h"
#include "game/ui/hud/HoldButton.h"
#include "game/ui/hud/HudScreen.h"
#include "game/ui/hud/Speedometer.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "platform/files/Folder.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/scene/UiDocument.h"
#include "runtime/components/KvComponentTypes.h"

namespace {

using Bentfold::Gameplay::GameSession;
using Bentfold::UI::HudScreen;

// One booted drive with its HUD, shared by every benchmark of the run.
struct Drive {
    Platform::Ui::FontLibrary fonts;
    Platform::Ui::TextMeasurer measurer{fonts};
    std::unique_ptr<Platform::Ui::Panel> panel;
    std::unique_ptr<Platform::HeadlessRunner> runner;
    HudScreen* hud = nullptr;
    std::int64_t now = 0;
    std::string error;

    Drive() {
        const std::string data = (std::filesystem::temp_directory_path() /
                                  ("bentfold-hud-bench-" + std::to_string(::getpid())))
                                     .string();
        std::filesystem::create_directories(data);
        Platform::Folder::Data().SetPath(data);
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        fonts.LoadBundled(BENTFOLD_CONTENT_DIR);
        Platform::Ui::PanelSettings settings;
        settings.scaleMode = Platform::Ui::ScaleMode::ScaleWithScreenSize;
        settings.referenceResolution = {1920.0f, 1080.0f};
        settings.match = 1.0f;
        panel = std::make_unique<Platform::Ui::Panel>(settings, &measurer);
        panel->SetScreen({2400.0f, 1080.0f});
        Platform::Ui::UiDocument::SetScreenPanel(panel.get());
        Platform::PhysicsComponentTypes::Register();
        Platform::RenderComponentTypes::Register();
        KvComponentTypes::Register();
        Bentfold::Vehicles::VehicleComponentTypes::Register();
        Bentfold::Gameplay::GameplayComponentTypes::Register();
        Bentfold::UI::UiComponentTypes::Register();
        runner = std::make_unique<Platform::HeadlessRunner>(1.0 / 60.0);
        Platform::FrameLoop::input.Add([this] { panel->Update(now += 16); });
        Platform::SceneManager::LoadSceneAsync("Boot");
        if (!RunUntil([] {
                Bentfold::SceneFlow* flow = nullptr;
                return Platform::Scenes::activeScene().name() == "Garage" && Bentfold::GameServices::TryGet(flow) &&
                       !flow->loading();
            })) {
            error = "the game does not boot into the garage";
            return;
        }
        Bentfold::GameServices::Get<Bentfold::SceneFlow>()->LoadGameplay();
        if (!RunUntil([this] {
                auto huds = Platform::Scenes::FindObjectsOfType<HudScreen>();
                hud = huds.empty() || !huds[0]->built() ? nullptr : huds[0];
                return hud && GameSession::current() && GameSession::current()->vehicle() &&
                       GameSession::current()->state() == Bentfold::Gameplay::SessionState::Driving;
            })) {
            error = "no drive with a HUD";
            return;
        }
        // Full throttle from the HUD's pedal, so the gauge moves every frame.
        const Platform::Vec2 gas = panel->PanelToScreen(hud->hold("gas").worldBound().center());
        panel->PointerDown(1, gas);
        runner->RunFrames(60);
    }

    template <class F> bool RunUntil(F _done) {
        for (int i = 0; i < 1500; ++i) {
            if (_done()) return true;
            runner->RunFrame();
        }
        return _done();
    }

    static Drive& Get() {
        static Drive s_drive;
        return s_drive;
    }
};

// Styles, layout and the element scheduler after the HUD's per-frame writes.
void HudLayout(benchmark::State& _state) {
    Drive& drive = Drive::Get();
    if (!drive.error.empty()) return _state.SkipWithError(drive.error.c_str());
    float speed = 0.0f;
    for (auto _ : _state) {
        speed += 0.7f;
        drive.hud->gauge().Set(speed, 2, 0.3f + 0.001f * speed, false, true);
        drive.hud->air().SetText(std::to_string(static_cast<int>(speed)));
        drive.panel->Update(drive.now += 16);
    }
}
BENCHMARK(HudLayout)->Unit(benchmark::kMicrosecond);

// A frame's touches: a pedal pressed and let go, and a camera drag on the empty screen.
void HudEvents(benchmark::State& _state) {
    Drive& drive = Drive::Get();
    if (!drive.error.empty()) return _state.SkipWithError(drive.error.c_str());
    const Platform::Vec2 brake = drive.panel->PanelToScreen(drive.hud->hold("brake").worldBound().center());
    const Platform::Vec2 sky{1200.0f, 300.0f};
    for (auto _ : _state) {
        drive.panel->PointerDown(2, brake);
        drive.panel->PointerUp(2, brake);
        drive.panel->PointerDown(3, sky);
        drive.panel->PointerMove(3, sky + Platform::Vec2{12.0f, 3.0f});
        drive.panel->PointerUp(3, sky);
    }
}
BENCHMARK(HudEvents)->Unit(benchmark::kMicrosecond);

// The draw list of the whole screen with the gauge repainted (its needle moved).
void HudPaint(benchmark::State& _state) {
    Drive& drive = Drive::Get();
    if (!drive.error.empty()) return _state.SkipWithError(drive.error.c_str());
    Platform::Ui::DrawListBuilder builder;
    Platform::Ui::DrawList list;
    float rpm = 0.2f;
    for (auto _ : _state) {
        rpm = rpm > 0.9f ? 0.2f : rpm + 0.01f;
        drive.hud->gauge().Set(60.0f, 2, rpm, false, true);
        drive.panel->Validate();
        builder.Build(*drive.panel, list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(HudPaint)->Unit(benchmark::kMicrosecond);

// One whole frame of the drive (physics steps, the car, the camera, the HUD and its panel).
void DriveFrame(benchmark::State& _state) {
    Drive& drive = Drive::Get();
    if (!drive.error.empty()) return _state.SkipWithError(drive.error.c_str());
    for (auto _ : _state) drive.runner->RunFrame();
}
BENCHMARK(DriveFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
