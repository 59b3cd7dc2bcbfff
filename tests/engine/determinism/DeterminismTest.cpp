// Every result bit of three scenes after many steps, against known values: any
// change of the physics core's results fails here.
//
// To change results deliberately (a fix that moves bits, a new scene setting):
// run `ctest --test-dir build/test -R Determinism --output-on-failure`, check
// that the change is the one intended, and copy the printed values into
// `s_cases` below in the same commit as the change. The gas model's powf and
// the terrain's sine are the C library's, so the values hold for one library
// (Debian 12's glibc here).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>

#include "engine/containers/KvIndex.h"
#include "engine/api/KvAsyncStep.h"
#include "engine/world/KvJobs.h"
#include "platform/base/JobSystem.h"
#include "tools/scenes/CarsScene.h"
#include "tools/scenes/LatticeScene.h"
#include "tools/scenes/PileScene.h"

using namespace LattixScenes;

namespace {

struct GoldenCase {
    const char* name;
    std::function<uint64_t(StepMode)> run;
    uint64_t golden;
};

uint64_t Lattice(StepMode _mode) {
    LatticeSettings s;
    s.boxes = 2;
    LatticeScene scene(s);
    scene.Simulate(1.5f, _mode); // falls, lands, springs back
    return NodeHash(scene.world, scene.bodies);
}

uint64_t Cars(StepMode _mode) {
    CarsSettings s;
    s.cars = 2;
    s.gap = 7.0f;
    CarsScene scene(s);
    scene.Simulate(2.0f, _mode); // settles, drives, crashes
    return NodeHash(scene.world, scene.Bodies());
}

uint64_t Pile(StepMode _mode) {
    PileSettings s;
    s.across = 2;
    s.layers = 2;
    PileScene scene(s);
    scene.Simulate(1.5f, _mode);
    return NodeHash(scene.world, scene.bodies);
}

const GoldenCase s_cases[] = {
    {"Lattice", Lattice, 0xaf74c2df08af0689ull},
    {"Cars", Cars, 0xd2c5c2ad675e6848ull},
    {"Pile", Pile, 0xfd0c7059f57f84beull},
};

} // namespace

class Determinism : public ::testing::TestWithParam<GoldenCase> {
protected:
    void TearDown() override {
        KvAsyncStep::Sync();
        KvJobs::SetSystem(nullptr);
        EXPECT_EQ(0, KvClear());
    }
};

TEST_P(Determinism, GivesTheKnownBits) {
    // The bits must not depend on the thread count or the form of the advance:
    // four workers inline and chained, and the calling thread alone.
    Platform::JobSystem workers(4);
    Platform::JobSystem serial(0);
    serial.SetSerial(true);
    struct Variant {
        const char* name;
        Platform::JobSystem* jobs;
        StepMode mode;
    };
    for (const Variant& v : {Variant{"workers, inline", &workers, StepMode::Inline},
                             Variant{"workers, chained", &workers, StepMode::Chained},
                             Variant{"serial, inline", &serial, StepMode::Inline}}) {
        // A pair of soft bodies takes the one with the smaller handle as A, and
        // handles take their serials from one process-wide 16-bit counter: each
        // scene starts from the same counter position, whatever ran before it.
        while ((KvIndex::Next() & 0xFFFFu) != 0u) {
        }
        KvJobs::SetSystem(v.jobs);
        EXPECT_EQ(0, KvThreadsStartWorkers(0));
        const uint64_t h = GetParam().run(v.mode);
        EXPECT_EQ(h, GetParam().golden) << GetParam().name << " (" << v.name << ") now gives 0x" << std::hex << h
                                        << "ull";
        KvAsyncStep::Sync();
        EXPECT_EQ(0, KvClear());
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, Determinism, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<GoldenCase>& _info) { return _info.param.name; });
