// A minute of the "cars" scene with seeded random impulses, drive and tyre
// changes, props dropped and removed and cars destroyed and rebuilt
// throughout: nothing turns NaN, nothing grows, and the end is the same bits
// in every run and every threading mode.
//
// The test build runs under the sanitizers, so the scene is scaled down here to
// two cars (one head-on pair), six props and a step of 0.02 s; the benchmarks
// run all eight cars at 0.01 s. Each threading mode is a test of its own (so
// they run side by side) and must give the same stored value.
//
// To change results deliberately, run `ctest --test-dir build/test -R Soak
// --output-on-failure`, check the change is the one intended and copy the
// printed value into `SoakBits` below in the same commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/world/KvApiLookup.h"
#include "engine/containers/KvIndex.h"
#include "engine/containers/KvMemory.h"
#include "engine/api/KvAsyncStep.h"
#include "engine/world/KvJobs.h"
#include "platform/base/JobSystem.h"
#include "tools/scenes/CarsScene.h"

using namespace LattixScenes;

namespace {

// What a leak would grow: live slots of the world's pools and of the records'
// registry, and native blocks not counting contact streams (contacts come and
// go every substep and their buffers are kept for reuse).
struct Census {
    int32_t objects, instances, joints, motors, records;
    int64_t blocks;
};

template <typename Pool> int32_t Live(const Pool& _pool) {
    int32_t n = 0;
    for (int32_t i = 0; i < _pool.Count(); ++i) n += _pool.IsLiveSlot(i) ? 1 : 0;
    return n;
}

Census Count(int32_t _world) {
    KvWorld* w = FindWorld(_world);
    KvGlobals* g = KvGlobals::Get();
    int64_t streams = 0;
    for (int32_t i = 0; i < w->contactBuffers.Length; ++i) streams += w->contactBuffers[i].IsCreated() ? 1 : 0;
    for (int32_t i = 0; i < w->contacts.Count(); ++i) {
        if (w->contacts.IsLiveSlot(i) && w->contacts.Items[i].data.IsCreated()) ++streams;
    }
    return Census{Live(w->objects),
                  Live(w->trusses) + Live(w->shapes) + Live(w->transforms) + Live(w->bounds),
                  Live(w->joints),
                  Live(w->motors),
                  Live(g->trusses) + Live(g->shapes) + Live(g->joints) + Live(g->motors) + Live(g->meshes) +
                      Live(g->terrains) + Live(g->trussLocals),
                  KvMemory::LiveBlocks() - streams};
}

bool Finite(int32_t _world, const std::vector<Body>& _bodies) {
    bool finite = true;
    for (const Body& b : _bodies) {
        Mat4 m{};
        EXPECT_EQ(0, KvWorldObjectGetTransform(_world, b.object, m));
        const float* f = &m.c0.x;
        for (int i = 0; i < 16; ++i) finite = finite && std::isfinite(f[i]);
    }
    ForEachNode(_world, _bodies, [&](const Vec3& _p, const Vec3& _v) {
        const Vec3 s = _p + _v;
        finite = finite && std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z);
    });
    return finite;
}

struct SoakResult {
    uint64_t hash = 0;
    int32_t nonFiniteAt = -1;      // first second with a NaN or infinity, -1 for none
    std::vector<Census> perSecond; // after each second
};

constexpr int Seconds = 60;
constexpr int MaxProps = 6;
constexpr uint64_t SoakBits = 0xc474347a5636cea3ull;

// Handles take their serials from one process-wide 16-bit counter, and a pair
// of soft bodies takes the one with the smaller handle as A: a run repeats its
// bits only from the same counter position, so every run starts from one.
void AlignSerials() {
    while ((KvIndex::Next() & 0xFFFFu) != 0u) {
    }
}

SoakResult RunSoak(StepMode _mode, int _seconds = Seconds) {
    AlignSerials();
    CarsSettings settings;
    settings.cars = 2;
    settings.step = 0.02f;
    CarsScene scene(settings);
    Random random(20240611);
    std::deque<Body> props;
    SoakResult result;
    const int perSecond = StepsFor(1.0f, settings.step);
    for (int step = 1; step <= _seconds * perSecond; ++step) {
        Run(scene.world, 1, _mode);
        // Every 0.1 s a random impulse on a random body: a whole-body kick or a
        // sharp blow on one node.
        if (step % 5 == 0) {
            std::vector<Body> bodies = scene.Bodies({props.begin(), props.end()});
            const Body& b = bodies[size_t(random.Below(int32_t(bodies.size())))];
            const Vec3 dv{random.Range(-3, 3), random.Range(0, 4), random.Range(-3, 3)};
            if (random.Below(2) == 0) {
                EXPECT_EQ(0, KvTrussInstanceApplyImpulse(scene.world, b.instance, dv * b.mass));
            } else {
                EXPECT_EQ(0, KvTrussInstanceApplyNodeImpulse(scene.world, b.instance, dv * 20.0f, random.Below(b.nodes)));
            }
        }
        // Every 0.5 s a prop dropped somewhere in the arena, the oldest one
        // removed once there are six.
        if (step % 25 == 0) {
            props.push_back(scene.SpawnProp(Vec3{random.Range(-6, 6), random.Range(2, 4), random.Range(-4, 4)}));
            if (int(props.size()) > MaxProps) {
                EXPECT_EQ(0, KvWorldDestroyObject(scene.world, props.front().object));
                props.pop_front();
            }
        }
        // Every 2 s one car's drive and tyres change.
        if (step % 100 == 0) {
            const int car = random.Below(settings.cars);
            scene.Drive(car, random.Range(-6, 12), random.Range(50, 600));
            for (const Body& w : scene.cars[size_t(car)].wheels) {
                EXPECT_EQ(0, KvTrussInstanceSetInternalPressure(scene.world, w.instance, random.Range(10000, 60000)));
            }
        }
        // Every 5 s a car destroyed with its wheels, joints and motors, and
        // built again above its start.
        if (step % 250 == 125) {
            const int car = (step / 250) % settings.cars;
            scene.DestroyCar(car);
            scene.SpawnCar(car, 1.5f);
        }
        if (step % perSecond == 0) {
            KvAsyncStep::Sync();
            if (result.nonFiniteAt < 0 && !Finite(scene.world, scene.Bodies({props.begin(), props.end()}))) {
                result.nonFiniteAt = step / perSecond;
            }
            result.perSecond.push_back(Count(scene.world));
        }
    }
    KvAsyncStep::Sync();
    result.hash = NodeHash(scene.world, scene.Bodies({props.begin(), props.end()}));
    return result;
}

Census Peak(const std::vector<Census>& _samples, size_t _from, size_t _to) {
    Census m = _samples[_from];
    for (size_t i = _from; i < _to; ++i) {
        const Census& c = _samples[i];
        m = Census{std::max(m.objects, c.objects), std::max(m.instances, c.instances), std::max(m.joints, c.joints),
                   std::max(m.motors, c.motors),   std::max(m.records, c.records),     std::max(m.blocks, c.blocks)};
    }
    return m;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override { EXPECT_EQ(0, KvThreadsStartWorkers(0)); }
    void TearDown() override {
        KvAsyncStep::Sync();
        KvJobs::SetSystem(nullptr);
        EXPECT_EQ(0, KvClear());
    }
};

} // namespace

TEST_F(Soak, AMinuteSerialStaysFiniteWithoutGrowthAndGivesTheKnownBits) {
    Platform::JobSystem serial(0);
    serial.SetSerial(true);
    KvJobs::SetSystem(&serial);
    const SoakResult run = RunSoak(StepMode::Inline);
    EXPECT_EQ(run.nonFiniteAt, -1);
    ASSERT_EQ(run.perSecond.size(), size_t(Seconds));
    // The first ten seconds against the last ten: the same population, so the
    // same handles, and no more blocks.
    const Census early = Peak(run.perSecond, 0, 10), late = Peak(run.perSecond, Seconds - 10, Seconds);
    EXPECT_EQ(late.objects, early.objects);
    EXPECT_EQ(late.instances, early.instances);
    EXPECT_EQ(late.joints, early.joints);
    EXPECT_EQ(late.motors, early.motors);
    EXPECT_EQ(late.records, early.records);
    EXPECT_LE(late.blocks, early.blocks);
    EXPECT_EQ(run.perSecond[9].objects, run.perSecond[Seconds - 1].objects);
    EXPECT_EQ(run.hash, SoakBits) << "the soak now gives 0x" << std::hex << run.hash << "ull";
}

class SoakOnWorkers : public Soak, public ::testing::WithParamInterface<StepMode> {};

TEST_P(SoakOnWorkers, AMinuteGivesTheSerialBits) {
    Platform::JobSystem threaded(4);
    KvJobs::SetSystem(&threaded);
    const SoakResult run = RunSoak(GetParam());
    EXPECT_EQ(run.nonFiniteAt, -1);
    EXPECT_EQ(run.hash, SoakBits);
}

INSTANTIATE_TEST_SUITE_P(Modes, SoakOnWorkers, ::testing::Values(StepMode::Inline, StepMode::Chained),
                         [](const ::testing::TestParamInfo<StepMode>& _info) {
                             return _info.param == StepMode::Chained ? "Chained" : "Inline";
                         });

// Nothing but the serial counter carries over from one run to the next.
TEST_F(Soak, TwoRunsInOneProcessGiveTheSameBits) {
    Platform::JobSystem threaded(4);
    KvJobs::SetSystem(&threaded);
    const SoakResult first = RunSoak(StepMode::Inline, 12);
    EXPECT_EQ(0, KvClear());
    const SoakResult second = RunSoak(StepMode::Chained, 12);
    EXPECT_EQ(second.hash, first.hash);
}
