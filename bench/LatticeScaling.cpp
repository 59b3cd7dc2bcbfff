// How the physics core's cost grows with the work: the lattice scene at 8, 16,
// 32 and 64 boxes and the cars scene with 16 cars, each on one and on eight
// threads, every variant once per round in a fresh random order. Prints the
// milliseconds per step (least, median and most over the rounds), the work
// and the cost per body, and R, the per-body cost at 64 boxes over that at 8.
// With --pressure, extra threads stream through buffers larger than the
// last-level cache while the scenes run: a stand-in for a phone's small,
// shared cache.
//
//   lattice_scaling [--rounds=N] [--seconds=S] [--pressure[=THREADS]]
//                   [--variant=SCENE/BODIES/THREADS]
// --variant runs that one alone (for an instruction count under callgrind).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/world/KvJobs.h"
#include "platform/base/JobSystem.h"
#include "tools/scenes/CarsScene.h"
#include "tools/scenes/LatticeScene.h"

namespace {

using namespace LattixScenes;
using Clock = std::chrono::steady_clock;

// The recorded worker count shapes the contact solve order, so every variant
// records the same one and simulates the same motion.
constexpr int32_t RecordedWorkers = 8;
constexpr int LatticeBoxes[] = {8, 16, 32, 64};
constexpr int ThreadCounts[] = {1, 8};
constexpr int Cars = 16;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

size_t LastLevelCacheBytes() {
    const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
    const long l2 = sysconf(_SC_LEVEL2_CACHE_SIZE);
    const long bytes = l3 > 0 ? l3 : l2;
    return bytes > 0 ? size_t(bytes) : size_t(32) << 20;
}

// Threads that write one word of every cache line of their own buffer, over
// and over, until destroyed.
class CachePressure {
public:
    CachePressure(int _threads, size_t _bytes) {
        m_buffers.resize(size_t(_threads), std::vector<uint64_t>(_bytes / sizeof(uint64_t), 1u));
        for (std::vector<uint64_t>& buffer : m_buffers) {
            m_threads.emplace_back([this, &buffer] {
                while (!m_stop.load(std::memory_order_relaxed)) {
                    for (size_t i = 0; i < buffer.size(); i += 64 / sizeof(uint64_t)) buffer[i] += i;
                }
            });
        }
    }
    ~CachePressure() {
        m_stop = true;
        uint64_t sum = 0;
        for (size_t i = 0; i < m_threads.size(); ++i) {
            m_threads[i].join();
            sum += m_buffers[i][8];
        }
        m_sink = sum;
    }

private:
    std::vector<std::vector<uint64_t>> m_buffers;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_sink{0};
};

struct Variant {
    std::string scene; // "lattice" or "cars"
    int bodies;
    int threads;
};

struct Samples {
    std::vector<double> wall; // ms per step, one per round
    std::vector<double> cpu;  // the calling thread's processor ms per step
};

// One run of a fresh scene: ms per step in wall time and in the calling
// thread's processor time.
template <typename Scene, typename Settings> void Time(const Settings& _settings, float _seconds, Samples& _out) {
    Scene scene(_settings);
    const int steps = StepsFor(_seconds, _settings.step);
    const double cpu = ThreadSeconds();
    const auto start = Clock::now();
    scene.Simulate(_seconds, StepMode::Inline);
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    _out.wall.push_back(wall / steps);
    _out.cpu.push_back((ThreadSeconds() - cpu) * 1e3 / steps);
}

double Least(std::vector<double> _v) { return *std::min_element(_v.begin(), _v.end()); }
double Most(std::vector<double> _v) { return *std::max_element(_v.begin(), _v.end()); }
double Median(std::vector<double> _v) {
    std::sort(_v.begin(), _v.end());
    const size_t n = _v.size();
    return n % 2 ? _v[n / 2] : 0.5 * (_v[n / 2 - 1] + _v[n / 2]);
}

// Link solves per body and step: every link once per pass and substep.
int LatticeWork(const LatticeSettings& _s) {
    const TrussParts parts = BoxParts(_s.nx, _s.ny, _s.nz, _s.spacing, _s.material);
    return int(parts.links.size()) * _s.iterations << _s.substepPower;
}

bool Flag(const char* _arg, const char* _name, const char** _value) {
    const size_t n = std::strlen(_name);
    if (std::strncmp(_arg, _name, n) != 0) return false;
    *_value = _arg[n] == '=' ? _arg + n + 1 : nullptr;
    return _arg[n] == '\0' || _arg[n] == '=';
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    float seconds = 1.0f;
    int pressure = 0;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (Flag(argv[i], "--rounds", &value) && value) {
            rounds = std::max(1, std::atoi(value));
        } else if (Flag(argv[i], "--seconds", &value) && value) {
            seconds = std::max(0.05f, float(std::atof(value)));
        } else if (Flag(argv[i], "--variant", &value) && value) {
            only = value;
        } else if (Flag(argv[i], "--pressure", &value)) {
            pressure = value ? std::max(1, std::atoi(value)) : 2;
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--rounds=N] [--seconds=S] [--pressure[=THREADS]] [--variant=SCENE/BODIES/THREADS]\n",
                argv[0]);
            return 2;
        }
    }

    auto key = [](const Variant& _v) {
        return _v.scene + "/" + std::to_string(_v.bodies) + "/" + std::to_string(_v.threads);
    };
    std::vector<Variant> variants;
    for (int threads : ThreadCounts) {
        for (int boxes : LatticeBoxes) variants.push_back({"lattice", boxes, threads});
        variants.push_back({"cars", Cars, threads});
    }
    if (!only.empty()) {
        std::erase_if(variants, [&](const Variant& _v) { return key(_v) != only; });
        if (variants.empty()) {
            std::fprintf(stderr, "no variant %s\n", only.c_str());
            return 2;
        }
    }
    const size_t buffer = 2 * LastLevelCacheBytes();
    std::printf("%d rounds of %.2f s of scene time per variant, interleaved; cache pressure: ", rounds, seconds);
    if (pressure > 0) {
        std::printf("%d threads over %zu MB each\n", pressure, buffer >> 20);
    } else {
        std::printf("off\n");
    }
    std::fflush(stdout);

    Check(KvThreadsStartWorkers(RecordedWorkers));
    std::map<std::string, Samples> samples;
    std::mt19937 random(20261226u);
    {
        CachePressure stream(pressure, pressure > 0 ? buffer : 0);
        for (int r = 0; r < rounds; ++r) {
            std::shuffle(variants.begin(), variants.end(), random);
            for (const Variant& v : variants) {
                Platform::JobSystem jobs(v.threads - 1);
                Lattix::KvJobs::SetSystem(&jobs);
                if (v.scene == "lattice") {
                    LatticeSettings s;
                    s.boxes = v.bodies;
                    Time<LatticeScene>(s, seconds, samples[key(v)]);
                } else {
                    CarsSettings s;
                    s.cars = v.bodies;
                    Time<CarsScene>(s, seconds, samples[key(v)]);
                }
                Lattix::KvJobs::SetSystem(nullptr);
                Check(Lattix::KvClear());
                Check(KvThreadsStartWorkers(RecordedWorkers));
            }
            std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
        }
    }

    std::printf("\n%-8s %6s %7s  %27s  %10s  %12s  %s\n", "scene", "bodies", "threads", "ms/step least median most",
                "us/body", "work/body", "thread-cpu ms/step least");
    for (int threads : ThreadCounts) {
        for (int boxes : LatticeBoxes) {
            LatticeSettings s;
            const Samples& m = samples[key({"lattice", boxes, threads})];
            if (m.wall.empty()) continue;
            std::printf("%-8s %6d %7d  %8.3f %8.3f %8.3f  %10.1f  %7d links  %.3f\n", "lattice", boxes, threads,
                        Least(m.wall), Median(m.wall), Most(m.wall), 1e3 * Least(m.wall) / boxes, LatticeWork(s),
                        Least(m.cpu));
        }
        const Samples& c = samples[key({"cars", Cars, threads})];
        if (c.wall.empty()) continue;
        std::printf("%-8s %6d %7d  %8.3f %8.3f %8.3f  %10.1f  %13s  %.3f\n", "cars", Cars, threads, Least(c.wall),
                    Median(c.wall), Most(c.wall), 1e3 * Least(c.wall) / Cars, "", Least(c.cpu));
    }
    if (only.empty()) std::printf("\nR = per-body cost at 64 boxes / per-body cost at 8 boxes (least; median)\n");
    for (int threads : ThreadCounts) {
        const Samples& small = samples[key({"lattice", 8, threads})];
        const Samples& large = samples[key({"lattice", 64, threads})];
        if (small.wall.empty() || large.wall.empty()) continue;
        std::printf("  %d thread%s: R = %.2f; %.2f", threads, threads == 1 ? " " : "s",
                    Least(large.wall) / 8.0 / Least(small.wall), Median(large.wall) / 8.0 / Median(small.wall));
        if (threads == 1) std::printf("  (thread processor time: %.2f)", Least(large.cpu) / 8.0 / Least(small.cpu));
        std::printf("\n");
    }
    return 0;
}
