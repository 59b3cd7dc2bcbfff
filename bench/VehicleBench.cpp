// Frame time of cars driving on the test ground: one and eight copies of the
// first car at full throttle, side by side, on one and on eight workers, each
// frame one 0.01 s physics step through the platform's frame loop (as the game
// runs it, the soft-body advance on the workers between two steps).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvComponentTypes.h"

namespace {

constexpr double Step = 0.01;

std::optional<Platform::ObjectTree> Parse(const std::string& _file, bool _template, int _workers) {
    std::optional<std::string> text = Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_DIR) + "/" + _file);
    if (!text) return std::nullopt;
    if (!_template) {
        // The scene's world settings with the worker count asked for.
        const std::string key = "\"type\": \"KvSceneSettings\",";
        const std::size_t at = text->find(key);
        if (at != std::string::npos)
            text->insert(at + key.size(), " \"m_workerThreads\": " + std::to_string(_workers) + ",");
        return Platform::ObjectTree::ParseScene(*text, _file);
    }
    return Platform::ObjectTree::ParseTemplate(*text, _file);
}

void CarsDriving(benchmark::State& _state) {
    const int cars = static_cast<int>(_state.range(0));
    const int workers = static_cast<int>(_state.range(1));
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    Platform::Time::setFixedDeltaTime(static_cast<float>(Step));
    Platform::PhysicsComponentTypes::Register();
    KvComponentTypes::Register();
    Bentfold::Vehicles::VehicleComponentTypes::Register();
    {
        Platform::HeadlessRunner runner(Step);
        const auto scene = Parse("scenes/TestGround.json", false, workers);
        const auto car = Parse("templates/Vehicles/direda_zizi/hatchback.json", true, workers);
        if (!scene || !car) {
            _state.SkipWithError("the test ground or the first car's template is missing");
            return;
        }
        scene->Build(Platform::Scenes::activeScene());
        Bentfold::Vehicles::VehicleController* first = nullptr;
        for (int i = 0; i < cars; ++i) {
            Platform::GameObject& object =
                car->Instantiate({-21.0f + 6.0f * static_cast<float>(i), 0.02f, -250.0f}, Platform::Quat::Identity());
            auto* controller = object.GetComponent<Bentfold::Vehicles::VehicleController>();
            controller->controlled = true;
            controller->input.throttle = 1.0f;
            if (!first) first = controller;
        }
        runner.RunFrames(100); // settled and rolling
        for (auto _ : _state) runner.RunFrame();
        _state.counters["kmh"] = first->speedKmh();
        Platform::FrameLoop::Quit();
    }
    _state.counters["cars"] = cars;
    _state.counters["workers"] = workers;
}

BENCHMARK(CarsDriving)
    ->ArgNames({"cars", "workers"})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Args({8, 1})
    ->Args({8, 8})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(500);

} // namespace

BENCHMARK_MAIN();
