// Frame time of a free run as the player has it: the program (offscreen GL at
// 1280x720, silent audio) on "Polygon" with the player's car at full throttle
// and five parked cars beside it, the camera following; each frame is 1/60 s of
// game time (one or two physics steps), on one worker and on all of them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/program/Program.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/SettingsService.h"
#include "game/gameplay/driver/PlayerDriver.h"
#include "game/gameplay/session/GameSession.h"
#include "game/vehicles/VehicleController.h"
#include "platform/base/SystemInfo.h"
#include "platform/files/Folder.h"
#include "platform/scene/ManualClock.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvSceneSettings.h"

namespace {

using Bentfold::GameServices;
using Bentfold::Gameplay::GameSession;
using Bentfold::Gameplay::SessionState;

// The program with a clock that moves only when Frame moves it, so game time does not depend on
// how long a frame takes to compute.
class Run {
public:
    // Checks before each frame and once more after the last, so a condition already met costs no
    // frame. A limit of 600 is 600 / 60 = 10 s of game time.
    bool Frames(const std::function<bool()>& _done, int _limit) {
        for (int i = 0; i < _limit; ++i) {
            if (_done()) return true;
            Frame();
        }
        return _done();
    }
    void Frame() {
        clock.Advance(1.0 / 60.0);
        program.RunFrame();
    }

    Program program;
    Platform::ManualClock clock;
};

void FreeRoam(benchmark::State& _state) {
    const int workers = static_cast<int>(_state.range(0));
    // The process id keeps two benchmarks running at once out of each other's data.
    const std::string data =
        (std::filesystem::temp_directory_path() / ("bentfold-freeroam-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    Platform::Folder::Data().SetPath(data);
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    {
        Run run;
        // Set before Start, so start-up already reads this clock.
        Platform::Time::SetClock(&run.clock);
        if (!run.program.Start({true, true, 1280, 720})) {
            _state.SkipWithError("no offscreen window");
            Platform::Time::SetClock(nullptr);
            return;
        }
        // Comes after the name check in the condition below, so the service is asked for only once
        // the garage is active.
        const auto idle = [] { return !GameServices::Get<Bentfold::SceneFlow>()->loading(); };
        if (!run.Frames([&] { return Platform::Scenes::activeScene().name() == "Garage" && idle(); }, 600)) {
            _state.SkipWithError("the garage did not open");
        } else {
            // Frames as fast as they come: no frame-rate target to wait for.
            auto* settings = GameServices::Get<Bentfold::SettingsService>();
            settings->values().frameRate = 0;
            settings->Apply();
            GameServices::Get<Bentfold::SceneFlow>()->LoadGameplay();
            const auto driving = [] { return GameSession::current() && GameSession::current()->state() == SessionState::Driving; };
            if (!run.Frames(driving, 1200) || !GameSession::current()->vehicle()) {
                _state.SkipWithError("the drive did not start");
            } else {
                GameSession& session = *GameSession::current();
                // The worker count goes to the worlds of the scene now loaded, so it has to wait
                // until the drive is on.
                for (KvSceneSettings* world : Platform::Scenes::FindObjectsOfType<KvSceneSettings>()) {
                    world->setWorkerThreads(workers);
                    KvSceneSettings::Validate(*world);
                }
                for (int i = 0; i < 5; ++i) {
                    session.SpawnParked(session.vehicleDefinition());
                    // One car at a time: the next is asked for once the session is free or 600
                    // frames have passed. A timeout is not reported here; the parked counter shows
                    // how many cars there are.
                    run.Frames([&] { return !session.busy(); }, 600);
                }
                session.driver()->touch.gas = true;
                run.Frames([] { return false; }, 120); // rolling, parked cars settled
                // Only these frames are timed, not the setup above.
                for (auto _ : _state) run.Frame();
                _state.counters["kmh"] = session.vehicle() ? session.vehicle()->speedKmh() : 0.0f;
                _state.counters["parked"] = static_cast<double>(session.parked().size());
            }
        }
        // Stopped here while the clock still exists: the members of run go in reverse order, the
        // clock before the program.
        run.program.Stop();
        Platform::Time::SetClock(nullptr);
    }
    // Comes after Stop, which still writes the save.
    std::filesystem::remove_all(data);
    _state.counters["workers"] = workers;
}

// The fixed 600 iterations give each worker count the same 10 s of driving to time.
BENCHMARK(FreeRoam)
    ->ArgNames({"workers"})
    ->Arg(1)
    ->Arg(Platform::SystemInfo::ProcessorCount())
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600);

} // namespace

BENCHMARK_MAIN();
