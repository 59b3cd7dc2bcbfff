// The determinism program: runs the determinism scenes serially and on worker
// threads, prints one hash per run and compares each with the value stored
// from x86-64. No test framework, so that it cross-builds for ARM64 and runs
// under emulation with nothing but the C++ runtime.
//
//   lattix_determinism [--libm system|shared]
//
// system: the C maths library, bound at start-up as the game binds it;
// shared: powf, sinf, cosf and acosf from SharedLibm, the same code on every
// processor, through the core's resolver.
// Exit status: 0 when every hash equals its stored value (with the system
// library, the C library's own run may differ and is only reported), 1 when
// one differs, 2 on bad arguments.
//
// To store new values (a deliberate change of results, as for the determinism
// test): run the x86-64 build of this program in both libm modes and copy the
// printed hashes into `s_runs`.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SharedLibm.h"
#include "engine/containers/KvIndex.h"
#include "engine/math/KvLibm.h"
#include "engine/math/KvMath.h"
#include "engine/api/KvAsyncStep.h"
#include "engine/world/KvJobs.h"
#include "platform/base/JobSystem.h"
#include "tools/scenes/CarsScene.h"
#include "tools/scenes/LatticeScene.h"
#include "tools/scenes/PileScene.h"

using namespace LattixScenes;

namespace {

enum class Library { System, Shared };

// The scenes are smaller than the determinism test's: emulation runs them
// some twenty-five times slower. Every stage still runs: contacts soft-soft and
// soft-static, gas, joints and motors, the terrain.
uint64_t Lattice(StepMode _mode) {
    LatticeSettings s;
    s.boxes = 2;
    s.nx = 6;
    LatticeScene scene(s);
    scene.Simulate(1.0f, _mode); // falls, lands, springs back
    return NodeHash(scene.world, scene.bodies);
}

uint64_t Cars(StepMode _mode) {
    CarsSettings s;
    s.cars = 2;
    s.gap = 7.0f;
    CarsScene scene(s);
    scene.Simulate(1.0f, _mode); // settles, drives, crashes
    return NodeHash(scene.world, scene.Bodies());
}

uint64_t Pile(StepMode _mode) {
    PileSettings s;
    s.across = 2;
    s.layers = 2;
    PileScene scene(s);
    scene.Simulate(1.0f, _mode);
    return NodeHash(scene.world, scene.bodies);
}

// Inputs to the estimates: every sign, exponent and leading nine fraction
// bits (the estimates read at most nine) with two fillings of the rest, and
// subnormals with their leading one at every position.
std::vector<float> EstimateInputs() {
    std::vector<float> in;
    for (uint32_t sign = 0; sign < 2; ++sign)
        for (uint32_t e = 0; e < 256; ++e)
            for (uint32_t top = 0; top < 512; ++top)
                for (uint32_t rest : {0x0u, 0x3FFFu}) {
                    in.push_back(std::bit_cast<float>((sign << 31) | (e << 23) | (top << 14) | rest));
                }
    for (uint32_t lead = 0; lead < 23; ++lead)
        for (uint32_t below = 0; below < 512; ++below) {
            const uint32_t f = (1u << lead) | (lead >= 9 ? below << (lead - 9) : below & ((1u << lead) - 1u));
            in.push_back(std::bit_cast<float>(f));
        }
    while (in.size() % 8 != 0) in.push_back(1.0f);
    return in;
}

template <typename V> V Load(const float* _p) {
    V v;
    std::memcpy(&v, _p, sizeof v);
    return v;
}

// A NaN made by arithmetic has the processor's sign and payload (x86-64 makes
// 0xFFC00000 where ARM64 makes 0x7FC00000), so arithmetic results are hashed
// with every NaN as one; the estimates define their NaNs and keep them.
float OneNaN(float _x) { return _x != _x ? std::bit_cast<float>(0x7FC00000u) : _x; }

template <typename V> uint64_t HashLanes(uint64_t _h, V _v, bool _arithmetic) {
    if (_arithmetic) {
        for (int k = 0; k < int(sizeof(V) / sizeof(float)); ++k) _v[k] = OneNaN(_v[k]);
    }
    return HashBytes(_h, &_v, sizeof _v);
}

// The estimates, the refined reciprocal and square roots, scalar and on four
// and eight lanes: the bits the processor's estimate instructions must give
// where the build uses them.
uint64_t Estimates(StepMode) {
    using Lattix::KvMath;
    const std::vector<float> in = EstimateInputs();
    uint64_t h = HashSeed;
    for (float x : in) {
        const float r[] = {KvMath::rcp_est(x), KvMath::rsqrt_est(x), OneNaN(KvMath::rcp(x)), OneNaN(KvMath::rsqrt(x)),
                           OneNaN(KvMath::sqrt(x))};
        h = HashBytes(h, r, sizeof r);
    }
    for (size_t i = 0; i < in.size(); i += 8) {
        const auto x4 = Load<KvMath::Simd>(&in[i]);
        const auto x8 = Load<KvMath::Simd8>(&in[i]);
        h = HashLanes(h, KvMath::rcp_est(x4), false);
        h = HashLanes(h, KvMath::rsqrt_est(x4), false);
        h = HashLanes(h, KvMath::rcp(x4), true);
        h = HashLanes(h, KvMath::rsqrt(x4), true);
        h = HashLanes(h, KvMath::SquareRoot(x4), true);
        h = HashLanes(h, KvMath::rcp_est(x8), false);
        h = HashLanes(h, KvMath::rsqrt_est(x8), false);
        h = HashLanes(h, KvMath::rcp(x8), true);
        h = HashLanes(h, KvMath::rsqrt(x8), true);
        h = HashLanes(h, KvMath::SquareRoot(x8), true);
        const int signs = (KvMath::AnyLane(x4 < 1.0f) ? 1 : 0) | (KvMath::AllLanes(x8 < 1.0f) ? 2 : 0);
        h = HashBytes(h, &signs, sizeof signs);
    }
    return h;
}

// The rendered poses between steps: the snapshot's rotations interpolated
// with the arc cosine and sines, of wheels that turn and bodies that crash.
uint64_t Interpolation(StepMode) {
    CarsSettings s;
    s.cars = 2;
    s.gap = 7.0f;
    CarsScene scene(s);
    const std::vector<Body> bodies = scene.Bodies();
    uint64_t h = HashSeed;
    for (int step = 0; step < 60; ++step) {
        Lattix::KvAsyncStep::Snapshot(scene.world);
        Lattix::KvAsyncStep::Kick(scene.world);
        for (float t : {0.25f, 0.5f, 0.75f}) {
            LattixScenes::Check(KvWorldInterpolate(scene.world, t));
            for (const Body& b : bodies) {
                Mat4 m{};
                LattixScenes::Check(KvWorldObjectGetInterpolatedTransform(scene.world, b.object, m));
                h = HashBytes(h, &m, sizeof m);
            }
        }
    }
    Lattix::KvAsyncStep::Sync();
    return h;
}

// The four bound functions themselves over the ranges the core calls them
// on: angles, arc cosines of quaternion dot products, gas volume ratios.
uint64_t BoundFunctions(StepMode) {
    using Lattix::KvLibm;
    constexpr int n = 1 << 18;
    uint64_t h = HashSeed;
    for (int i = 0; i < n; ++i) {
        const float u = float(i) / float(n); // [0, 1)
        float sc[2];
        KvLibm::sincosf(-8.0f + 16.0f * u, &sc[0], &sc[1]);
        const float r[] = {OneNaN(KvLibm::sinf(-4.0f + 8.0f * u)),
                           OneNaN(KvLibm::acosf(-1.0f + 2.0f * u)),
                           OneNaN(KvLibm::acosf(1.0f - u * 0x1p-8f)),
                           OneNaN(KvLibm::powf(0.25f + 4.0f * u, 1.4f)),
                           OneNaN(KvLibm::powf(0.25f + 4.0f * u, 1.0f / 1.4f)),
                           OneNaN(sc[0]),
                           OneNaN(sc[1])};
        h = HashBytes(h, r, sizeof r);
    }
    return h;
}

// Core runs must give the stored bits whatever the C library; the C
// library's run is the platform's own bits, which must be equal only when
// every processor runs the shared functions.
enum class Kind { Core, CLibrary };

struct StoredRun {
    const char* name;
    uint64_t (*run)(StepMode);
    Kind kind;
    bool onWorkers;  // also on worker threads, chained
    uint64_t system; // with the C maths library of Debian 12 on x86-64
    uint64_t shared; // with SharedLibm
};

const StoredRun s_runs[] = {
    {"Lattice", Lattice, Kind::Core, true, 0xde7cdf861f882871ull, 0xde7cdf861f882871ull},
    {"Cars", Cars, Kind::Core, true, 0x837046dbfab5b6b4ull, 0x837046dbfab5b6b4ull},
    {"Pile", Pile, Kind::Core, true, 0x87270d1a9b3527f1ull, 0x87270d1a9b3527f1ull},
    {"Interpolation", Interpolation, Kind::Core, true, 0xd6727e63aaf03f3bull, 0x37ca692e9083e3baull},
    {"Estimates", Estimates, Kind::Core, false, 0x88bb4ad7eccde2efull, 0x88bb4ad7eccde2efull},
    {"Libm", BoundFunctions, Kind::CLibrary, false, 0xe63578ec22914482ull, 0x36331f620e7fd7d1ull},
};

// One scene from a fresh start: handles take their serials from one
// process-wide 16-bit counter, and a soft-body pair is ordered by handle.
uint64_t RunFresh(const StoredRun& _run, bool _workers) {
    while ((Lattix::KvIndex::Next() & 0xFFFFu) != 0u) {
    }
    Platform::JobSystem jobs(_workers ? 4 : 0);
    jobs.SetSerial(!_workers);
    Lattix::KvJobs::SetSystem(&jobs);
    LattixScenes::Check(KvThreadsStartWorkers(0));
    const uint64_t h = _run.run(_workers ? StepMode::Chained : StepMode::Inline);
    Lattix::KvAsyncStep::Sync();
    Lattix::KvJobs::SetSystem(nullptr);
    LattixScenes::Check(KvClear());
    return h;
}

} // namespace

int main(int _argc, char** _argv) {
    Library libm = Library::System;
    const bool named = _argc == 3 && std::strcmp(_argv[1], "--libm") == 0;
    if (named && std::strcmp(_argv[2], "shared") == 0) {
        libm = Library::Shared;
    } else if (_argc != 1 && !(named && std::strcmp(_argv[2], "system") == 0)) {
        std::fprintf(stderr, "usage: %s [--libm system|shared]\n", _argv[0]);
        return 2;
    }
    if (libm == Library::Shared) {
        Lattix::KvLibm::Initialize(&SharedLibm::Resolve);
    } else {
        Lattix::KvLibm::InitializeOnLoad();
    }
    const char* libmName = libm == Library::Shared ? "shared" : "system";
    int runs = 0, differing = 0, libraryDiffering = 0;
    for (const StoredRun& run : s_runs) {
        const uint64_t stored = libm == Library::Shared ? run.shared : run.system;
        // With the platform's own C library its run shows that library's bits
        // and no fault of the core's.
        const bool counted = run.kind == Kind::Core || libm == Library::Shared;
        for (bool workers : {false, true}) {
            if (workers && !run.onWorkers) continue;
            const uint64_t h = RunFresh(run, workers);
            const bool equal = h == stored;
            ++runs;
            if (!equal && counted) ++differing;
            if (!equal && !counted) ++libraryDiffering;
            const char* verdict = equal     ? "equal"
                                  : counted ? "DIFFERS from the stored x86-64 value"
                                            : "differs: the C library's own bits";
            std::printf("%-13s %-7s libm %-6s 0x%016llxull %s\n", run.name, workers ? "workers" : "serial", libmName,
                        static_cast<unsigned long long>(h), verdict);
            std::fflush(stdout);
        }
    }
    if (differing > 0) {
        std::printf("%d of %d hashes differ from the stored x86-64 values\n", differing, runs);
        return 1;
    }
    std::printf("the physics core's hashes equal the stored x86-64 values (%d runs", runs);
    if (libraryDiffering > 0) std::printf("; the C library alone gives other bits");
    std::printf(")\n");
    return 0;
}
