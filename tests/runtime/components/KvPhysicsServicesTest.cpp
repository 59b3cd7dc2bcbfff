#include <gtest/gtest.h>

#include "WheelScene.h"
#include "runtime/components/KvPhysicsServices.h"

using namespace ComponentTest;

using KvPhysicsServicesTest = WheelScene;

// What a vehicle does with the physics: its drive step on the world's
// before-step event sets the wheel's motor, it steers by a link's plastic
// offset and reads whole bodies through the truss-instance calls.
TEST_F(KvPhysicsServicesTest, ADriveStepOnTheWorldDrivesTheWheelAndReadsTheBodies) {
    StepSettings();
    KvSoftBody& frame = *PinnedFrame().attachedBody();
    KvConstraint& wheel = WheelOn(frame, 0.0f, 50.0f);
    KvSoftBody& body = *wheel.attachedBody();
    int steps = 0;
    const auto token = KvWorld::instance().onBeforeStep.Add([&] {
        ++steps;
        wheel.setMotorRate(steps < 50 ? 5.0f : 0.0f);
    });
    Steps(40);
    EXPECT_EQ(steps, 40);
    EXPECT_NEAR(SpinOf(body).rate(), 5.0f, 0.3f);
    Steps(40);
    EXPECT_NEAR(SpinOf(body).rate(), 0.0f, 0.3f);
    EXPECT_TRUE(KvWorld::instance().onBeforeStep.Remove(token));

    // Steering: a written plastic offset stays until something else changes it.
    const auto plastic = frame.linkPlastic();
    ASSERT_EQ(plastic.Count(), frame.linkCount());
    plastic.Set(3, 0.004f);
    EXPECT_EQ(plastic[3], 0.004f);
    std::vector<float> links(static_cast<std::size_t>(frame.linkCount()), -1.0f);
    KvNative::TrussInstanceGetLinks(frame.worldID(), frame.trussInstanceID(), links, 0);
    EXPECT_EQ(links[3], 0.004f);
    links[3] = 0.0f;
    KvNative::TrussInstanceSetLinks(frame.worldID(), frame.trussInstanceID(), links, 0);
    EXPECT_EQ(plastic[3], 0.0f);
    EXPECT_EQ(frame.linkLength()[0], frame.truss()->linkLength[0]);

    // Whole bodies at once: offsets from the object's origin, as the views give them.
    std::vector<Platform::Vec3> positions(static_cast<std::size_t>(body.nodeCount())), velocities(positions.size());
    KvNative::TrussInstanceGetNodes(body.worldID(), body.trussInstanceID(), positions, velocities, 0);
    const auto world = body.nodePosition();
    for (int32_t i = 0; i < world.Count(); ++i) {
        EXPECT_EQ(positions[static_cast<std::size_t>(i)], body.nodeLocalPosition()[i]) << i;
        EXPECT_EQ(world[i], positions[static_cast<std::size_t>(i)] + body.transform().position()) << i;
    }

    // A rigid push adds linear + angular x (p - centre) to every node; a
    // negligible impulse adds nothing.
    const Platform::Vec3 before = body.nodeVelocity()[2];
    body.ApplyImpulse({0.0f, 1e-4f, 0.0f});
    EXPECT_EQ(body.nodeVelocity()[2], before);
    // The engine's node positions: its object's origin plus the offsets.
    const Platform::Mat4 pose = body.currentTransform();
    const Platform::Vec3 origin{pose.c3.x, pose.c3.y, pose.c3.z};
    const Platform::Vec3 centre = origin + positions[0];
    body.AddRigidVelocity({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, centre);
    const Platform::Vec3 expected = before + Platform::Vec3{1.0f, 0.0f, 0.0f} +
                                    Platform::Cross(Platform::Vec3{0.0f, 0.0f, 2.0f}, origin + positions[2] - centre);
    EXPECT_LT(Platform::Distance(body.nodeVelocity()[2], expected), 1e-4f);

    // The body's pose after the last advance.
    EXPECT_NEAR(pose.c3.y, WheelPosition.y, 0.05f);
    EXPECT_TRUE(KvWorld::created());
}
