#pragma once

#include <gtest/gtest.h>

#include "engine/api/KvApi.h"

namespace LattixTest {

using namespace Lattix;

inline Mat4 Translation(float _x, float _y, float _z) {
    return Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {_x, _y, _z, 1}};
}

// A world per test, destroyed with everything in it (LeakSanitizer checks).
class WorldTest : public ::testing::Test {
protected:
    int32_t world = -1;

    void SetUp() override { ASSERT_EQ(KvCreateWorld(world), 0); }
    void TearDown() override {
        EXPECT_EQ(KvDestroyWorld(world), 0);
        EXPECT_EQ(KvClear(), 0);
    }

    int32_t Object(float _x = 0, float _y = 0, float _z = 0) {
        int32_t id = -1;
        EXPECT_EQ(KvWorldCreateObject(world, Translation(_x, _y, _z), id), 0);
        return id;
    }

    // A truss of three nodes in a triangle.
    static int32_t Truss() {
        int32_t id = -1;
        EXPECT_EQ(KvCreateTruss(id), 0);
        Vec3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        float m[3] = {1, 1, 1};
        EXPECT_EQ(KvTrussSetNodeCount(id, 3), 0);
        EXPECT_EQ(KvTrussSetNodes(id, p, m, 0, 3), 0);
        return id;
    }
};

} // namespace LattixTest
