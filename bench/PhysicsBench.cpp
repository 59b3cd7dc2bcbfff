// The physics core's scenes timed per second of scene time, on one thread and
// on the machine's threads, with the inline and the chained advance; "lattice"
// also in Bullet's soft-body module, and a summary of the ratios at the end.
// Repetitions run interleaved in random order and the summary takes the best
// second of each, so a noisy machine weighs on every engine alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BulletLattice.h"
#include "engine/api/KvAsyncStep.h"
#include "engine/world/KvJobs.h"
#include "platform/base/JobSystem.h"
#include "tools/scenes/CarsScene.h"
#include "tools/scenes/LatticeScene.h"
#include "tools/scenes/PileScene.h"

namespace {

using namespace LattixScenes;
using Clock = std::chrono::steady_clock;

// The best wall seconds per second of scene time, by benchmark name.
std::map<std::string, double> s_results;

void Record(const std::string& _name, double _seconds) {
    auto it = s_results.find(_name);
    if (it == s_results.end() || _seconds < it->second) s_results[_name] = _seconds;
}

// The calling thread's processor time: on a shared virtual machine it leaves
// out the time the host gives to others, so one-thread ratios vary less.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::string CpuName(const std::string& _name) { return _name + "/thread-cpu"; }

constexpr int Iterations = 2;
constexpr int Repetitions = 5;

// The recorded worker count shapes the contact solve order, so every variant
// records the same one and simulates the same motion.
constexpr int32_t RecordedWorkers = 8;

int MachineThreads() { return int(std::max(1u, std::thread::hardware_concurrency())); }

std::vector<int> ThreadCounts() {
    std::vector<int> counts{1};
    if (MachineThreads() >= 8) counts.push_back(8);
    if (MachineThreads() != 1 && MachineThreads() != 8) counts.push_back(MachineThreads());
    return counts;
}

std::string Name(const char* _scene, const char* _engine, int _threads, StepMode _mode) {
    return std::string(_scene) + "/" + _engine + "/threads:" + std::to_string(_threads) +
           (_mode == StepMode::Chained ? "/chained" : "/inline");
}

// One fresh scene per iteration; only its second of steps is timed. `_threads`
// threads run the step: the caller, which helps while it waits, and a pool of
// one fewer workers.
template <typename Scene, typename Settings>
void LattixBench(benchmark::State& _state, const std::string& _name, const Settings& _settings, int _threads,
                 StepMode _mode) {
    Platform::JobSystem jobs(_threads - 1);
    Lattix::KvJobs::SetSystem(&jobs);
    Check(Lattix::KvThreadsStartWorkers(RecordedWorkers));
    for (auto _ : _state) {
        Scene scene(_settings);
        const double cpuStart = ThreadSeconds();
        const auto start = Clock::now();
        scene.Simulate(1.0f, _mode);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        Record(_name, seconds);
        if (_threads == 1 && _mode == StepMode::Inline) Record(CpuName(_name), ThreadSeconds() - cpuStart);
        _state.counters["lowest"] =
            Lowest(scene.world, scene.Bodies(), Scene::Up()); // above the ground, not through it
    }
    Lattix::KvAsyncStep::Sync();
    Lattix::KvJobs::SetSystem(nullptr);
    Check(Lattix::KvClear());
    _state.counters["threads"] = _threads;
}

void BulletBench(benchmark::State& _state, const std::string& _name, const LatticeSettings& _settings) {
    for (auto _ : _state) {
        BulletLattice scene(_settings);
        const double cpuStart = ThreadSeconds();
        const auto start = Clock::now();
        scene.Simulate(1.0f);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        Record(_name, seconds);
        Record(CpuName(_name), ThreadSeconds() - cpuStart);
        _state.counters["lowest"] = scene.Lowest(); // resting on the floor, not through it
    }
    _state.counters["threads"] = 1;
}

double Min(const std::vector<double>& _v) { return *std::min_element(_v.begin(), _v.end()); }

void Configure(benchmark::internal::Benchmark* _b) {
    _b->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Iterations)
        ->Repetitions(Repetitions)
        ->ComputeStatistics("min", Min)
        ->ReportAggregatesOnly(true);
}

template <typename Scene, typename Settings> void RegisterScene(const char* _scene, const Settings& _settings) {
    for (StepMode mode : {StepMode::Inline, StepMode::Chained}) {
        for (int threads : ThreadCounts()) {
            const std::string name = Name(_scene, "lattix", threads, mode);
            Configure(benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& _state) {
                LattixBench<Scene>(_state, name, _settings, threads, mode);
            }));
        }
    }
}

void Ratio(const char* _what, const std::string& _slow, const std::string& _fast) {
    const auto slow = s_results.find(_slow), fast = s_results.find(_fast);
    if (slow == s_results.end() || fast == s_results.end()) return;
    std::printf("%-58s %7.1f ms / %7.1f ms = %5.2fx\n", _what, slow->second * 1e3, fast->second * 1e3,
                slow->second / fast->second);
}

void Summary() {
    std::printf("\nBest wall time per second of scene time of %d (machine: %d threads)\n", Iterations * Repetitions,
                MachineThreads());
    const std::string bullet = "lattice/bullet/threads:1/inline";
    Ratio("lattice: Bullet soft body / Lattix, 1 thread, inline", bullet,
          Name("lattice", "lattix", 1, StepMode::Inline));
    Ratio("lattice: Bullet soft body / Lattix, 1 thread, chained", bullet,
          Name("lattice", "lattix", 1, StepMode::Chained));
    Ratio("lattice: the same in thread processor time, inline", CpuName(bullet),
          CpuName(Name("lattice", "lattix", 1, StepMode::Inline)));
    for (const char* scene : {"lattice", "cars", "pile"}) {
        for (StepMode mode : {StepMode::Inline, StepMode::Chained}) {
            for (int threads : ThreadCounts()) {
                if (threads == 1) continue;
                const std::string what = std::string(scene) + ": Lattix 1 thread / " + std::to_string(threads) +
                                         " threads, " + (mode == StepMode::Chained ? "chained" : "inline");
                Ratio(what.c_str(), Name(scene, "lattix", 1, mode), Name(scene, "lattix", threads, mode));
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    RegisterScene<LatticeScene>("lattice", LatticeSettings{});
    {
        const std::string name = "lattice/bullet/threads:1/inline";
        Configure(benchmark::RegisterBenchmark(
            name.c_str(), [=](benchmark::State& _state) { BulletBench(_state, name, LatticeSettings{}); }));
    }
    RegisterScene<CarsScene>("cars", CarsSettings{});
    RegisterScene<PileScene>("pile", PileSettings{});
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = int(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Summary();
    return 0;
}
