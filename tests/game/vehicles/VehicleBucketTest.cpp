/*
 * Runs a bucket component in a headless frame loop and checks the angle it reports and the
 * rotation it writes to its part. A test calls Setup, sets the input and then runs frames, which
 * move the angle.
 */
#include <gtest/gtest.h>

#include "game/vehicles/bucket/VehicleBucket.h"
#include "platform/base/Quat.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"

namespace {

using Bentfold::Vehicles::VehicleBucket;

// A machine with a bucket on an arm, frames of 0.02 s.
class VehicleBucketTest : public testing::Test {
protected:
    ~VehicleBucketTest() override { Platform::FrameLoop::Quit(); }

    // Members are built in this order: the machine must exist before the component is added to it.
    Platform::HeadlessRunner runner{0.02};
    Platform::GameObject& machine = Platform::GameObject::Create("Machine");
    Platform::GameObject& part = Platform::GameObject::Create("Bucket");
    VehicleBucket& bucket = machine.AddComponent<VehicleBucket>();
};

} // namespace

TEST_F(VehicleBucketTest, TheInputTurnsThePartAtItsSpeedBetweenItsLimits) {
    struct Case {
        const char* what;
        float input, seconds, start, angle;
    };
    // Positive input lowers the angle: half input at speed 10 for 2 s gives -10. The lower limit
    // is passed as 50 and means -50.
    const Case cases[] = {
        {"full input for 10 s from 0 stops at the lower limit", 1.0f, 10.0f, 0.0f, -50.0f},
        {"half input for 2 s", 0.5f, 2.0f, 0.0f, -10.0f},
        {"back for 1 s", -1.0f, 1.0f, -30.0f, -20.0f},
        {"back for 10 s stops at the upper limit", -1.0f, 10.0f, 0.0f, 15.0f},
        {"no input leaves it", 0.0f, 1.0f, 5.0f, 5.0f},
    };
    for (const Case& c : cases) {
        part.transform().localRotation = Platform::Quat::Identity();
        bucket.Setup(&part.transform(), 10.0f, 50.0f, 15.0f, c.start);
        bucket.input = c.input;
        // Adding 0.5 rounds to the nearest frame, so 1 s gives 50 even if the quotient lands just
        // below.
        runner.RunFrames(int(c.seconds / 0.02f + 0.5f));
        EXPECT_NEAR(bucket.angle(), c.angle, 1e-3f) << c.what;
        if (c.input == 0.0f) {
            // The angle is 5 here, yet the rotation is still identity.
            EXPECT_EQ(part.transform().localRotation, Platform::Quat::Identity()) << c.what << ": not written";
        } else {
            EXPECT_LT(Platform::Angle(part.transform().localRotation, Platform::Quat::Euler(c.angle, 0.0f, 0.0f)),
                      0.01f)
                << c.what;
        }
    }
}

TEST_F(VehicleBucketTest, ABucketWithoutAPartKeepsItsAngle) {
    bucket.Setup(nullptr, 10.0f, 50.0f, 15.0f, 3.0f);
    bucket.input = 1.0f;
    runner.RunFrames(10);
    EXPECT_EQ(bucket.angle(), 3.0f);
}
