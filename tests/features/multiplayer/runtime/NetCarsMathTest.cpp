/*
 * Checks the number work of NetCars with fixed inputs: fitting floats into small integers, packing
 * colours into 32 bits, and carrying a car state forward in time. The tests call static functions
 * and need no session or scene.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "features/multiplayer/runtime/NetCars.h"
#include "platform/base/Color.h"

using Bentfold::Net::CarStateData;
using Bentfold::Net::NetCars;

TEST(NetCarsMath, QuantizersRoundHalvesToEvenAndClampToShorts) {
    EXPECT_EQ(NetCars::Axis(0.5f), 64);
    EXPECT_EQ(NetCars::Axis(-1.0f), -127);
    EXPECT_EQ(NetCars::Axis(3.0f), 127);
    EXPECT_EQ(NetCars::Axis(std::nanf("")), 0);
    // 0.0625 * 1000 is exactly 62.5; the even neighbour 62 tells this rounding apart from rounding
    // away from zero.
    EXPECT_EQ(NetCars::Mm(0.0625f), 62);
    EXPECT_EQ(NetCars::Mm(-0.0625f), -62);
    EXPECT_EQ(NetCars::Mm(0.0135f), 14);
    EXPECT_EQ(NetCars::Mm(40.0f), 32767);
    EXPECT_EQ(NetCars::Mm(-40.0f), -32768);
    EXPECT_EQ(NetCars::Mm(std::nanf("")), -32768);
    EXPECT_EQ(NetCars::Plastic(0.0031f), 31);
    EXPECT_EQ(NetCars::Plastic(-0.003f), -30);
}

TEST(NetCarsMath, ColoursPackWithFullAlphaAndUnpackBack) {
    // Red is in the top byte and alpha in the lowest; the alpha of 0.2 is replaced by FF.
    EXPECT_EQ(NetCars::Pack(Platform::Color{1.0f, 128.0f / 255.0f, 0.0f, 0.2f}), 0xFF8000FFu);
    const Platform::Color back = NetCars::Unpack(0xFF8000FFu);
    EXPECT_FLOAT_EQ(back.r, 1.0f);
    EXPECT_NEAR(back.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(back.b, 0.0f);
    EXPECT_FLOAT_EQ(back.a, 1.0f);
}

TEST(NetCarsMath, PredictionExtrapolatesAtMostHalfASecondAndTurnsOnTheWorldSide) {
    CarStateData s;
    s.Stamp = 10000;
    s.Px = 1.0f;
    s.Vx = 2.0f;
    s.Wy = 1.0f;
    Platform::Vec3 p;
    Platform::Quat q;
    NetCars::Predict(s, 10200.0, p, q);
    // 200 ms at speed 2: 1 + 2 * 0.2 = 1.4.
    EXPECT_NEAR(p.x, 1.4f, 1e-5f);
    EXPECT_NEAR(Platform::EulerAngles(q).y, 0.2f * 57.29578f, 1e-2f);
    // 0.8 s old: held at 0.5 s.
    NetCars::Predict(s, 10800.0, p, q);
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    // A stamp from the future predicts no motion; the clock wraps.
    NetCars::Predict(s, 9000.0, p, q);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    // In 32-bit unsigned arithmetic 0x100 - 0xFFFFFF00 is 0x200, so 512 ms.
    EXPECT_NEAR(NetCars::Age(0xFFFFFF00u, 0x100), 0.512f, 1e-6f);
}
