#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"

// Comparisons of maths values for the platform's tests.
namespace PlatformTest {

inline void ExpectNear(Platform::Vec3 _actual, Platform::Vec3 _expected, float _tolerance = 1e-5f) {
    EXPECT_NEAR(_actual.x, _expected.x, _tolerance);
    EXPECT_NEAR(_actual.y, _expected.y, _tolerance);
    EXPECT_NEAR(_actual.z, _expected.z, _tolerance);
}

// q and -q are one rotation.
inline void ExpectSameRotation(Platform::Quat _actual, Platform::Quat _expected, float _tolerance = 1e-5f) {
    EXPECT_NEAR(std::fabs(Dot(_actual, _expected)), 1.0f, _tolerance);
}

} // namespace PlatformTest
