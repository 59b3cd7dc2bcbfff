/*
 * Checks the table of layer pairs that ignore each other, first through its setter and getter and
 * then by what bodies do in a running simulation. The table is symmetric and shared by the whole
 * process, so the base fixture's destructor clears what a test has changed. The simulated tests
 * assign layers, run steps of 0.02 s and judge from the final positions whether there was contact.
 */
#include <gtest/gtest.h>

#include <utility>

#include "PhysicsScene.h"
#include "platform/base/Log.h"

using namespace Platform;
using namespace PhysicsTest;

using LayerCollisionMatrix = PhysicsScene;

TEST_F(LayerCollisionMatrix, IgnoresPairsBothWays) {
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) ASSERT_FALSE(Physics::GetIgnoreLayerCollision(a, b)) << "all collide at first";
    }
    for (auto [a, b] : {std::pair{3, 5}, {0, 31}, {31, 31}, {7, 7}}) {
        Physics::IgnoreLayerCollision(a, b);
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(a, b)) << a << ", " << b;
        EXPECT_TRUE(Physics::GetIgnoreLayerCollision(b, a)) << a << ", " << b;
    }
    // These pairs share a layer with the ones set above but were not set themselves, so they must
    // still collide.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(5, 31));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(30, 31));
    Physics::IgnoreLayerCollision(5, 3, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 5));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(31, 0));
}

TEST_F(LayerCollisionMatrix, RefusesLayersOutsideTheThirtyTwo) {
    LogCapture capture;
    Physics::IgnoreLayerCollision(-1, 0);
    Physics::IgnoreLayerCollision(0, 32);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(32, 32));
    // The getter logs as well: two refused changes and one refused question make three.
    EXPECT_EQ(capture.Count(LogLevel::Error), 3);
    for (int a = 0; a < 32; ++a) EXPECT_FALSE(Physics::GetIgnoreLayerCollision(a, 0));
}

namespace {

// Two floors side by side on layers 2 and 3, and a ball over each on layer 1, with
// layers 1 and 2 ignoring each other.
class Floors : public PhysicsScene {
protected:
    void SetUp() override {
        Physics::IgnoreLayerCollision(1, 2);
        ghostFloor.gameObject().setLayer(2);
        floor.gameObject().setLayer(3);
        for (RigidBody* ball : {&ghost, &ball}) ball->gameObject().setLayer(1);
    }

    // The floors' tops are at y = 0, half a metre above their centres. A ball of radius 0.5 that
    // lands therefore rests with its centre at 0.5, the height the tests look for.
    BoxCollider& ghostFloor = Box("ghost floor", {-5.0f, -0.5f, 0.0f}, {4.0f, 1.0f, 4.0f});
    BoxCollider& floor = Box("floor", {5.0f, -0.5f, 0.0f}, {4.0f, 1.0f, 4.0f});
    RigidBody& ghost = Body(Sphere("ghost", {-5.0f, 1.0f, 0.0f}, 0.5f));
    RigidBody& ball = Body(Sphere("ball", {5.0f, 1.0f, 0.0f}, 0.5f));
};

} // namespace

TEST_F(Floors, IgnoredPairsPassThroughEachOther) {
    Steps(100);
    EXPECT_LT(ghost.position().y, -5.0f);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
}

TEST_F(Floors, ChangesOfTheMatrixOrOfALayerTakeEffectAtOnce) {
    Steps(60);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    Physics::IgnoreLayerCollision(1, 3);
    // Nothing wakes the ball here, so the change of the matrix must itself free a ball that has
    // come to rest.
    Steps(30);
    EXPECT_LT(ball.position().y, -0.5f) << "it sank through its floor";

    Physics::IgnoreLayerCollision(1, 3, false);
    ball.setPosition({5.0f, 1.0f, 0.0f});
    // Without this the ball would keep the speed of its fall.
    ball.setLinearVelocity({0.0f, 0.0f, 0.0f});
    Steps(60);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.02f);
    // The matrix stays as it is and only the layers change, with the ball on the pair's other
    // side. Here the test wakes the ball itself.
    ball.gameObject().setLayer(2);
    floor.gameObject().setLayer(1);
    ball.WakeUp();
    Steps(30);
    EXPECT_LT(ball.position().y, -0.5f) << "layers 2 and 1 ignore each other";
}

TEST_F(Floors, MovingBodiesOnIgnoredLayersPassThroughEachOther) {
    // A kinematic paddle on layer 2 sweeps through the ghost and into the ball.
    ghost.useGravity = false;
    ball.useGravity = false;
    ball.setPosition({-5.0f, 1.0f, 3.0f});
    // The paddle's layer ignores layer 1, so the ball has to leave it to be pushed.
    ball.gameObject().setLayer(0);
    RigidBody& paddle = Body(Box("paddle", {-5.0f, 1.0f, -3.0f}, {1.0f, 1.0f, 1.0f}));
    paddle.setIsKinematic(true);
    paddle.gameObject().setLayer(2);
    // The paddle moves 0.1 m a step, from z = -3 to 3. Its front face is 0.5 m ahead, so it
    // reaches the ball's near side, at 2.5, around n = 50, after passing through the ghost at 0.
    for (int n = 1; n <= 60; ++n) {
        paddle.MovePosition({-5.0f, 1.0f, -3.0f + 0.1f * static_cast<float>(n)});
        Steps(1);
    }
    EXPECT_NEAR(ghost.position().z, 0.0f, 1e-5f) << "untouched";
    EXPECT_GT(ball.position().z, 3.2f) << "pushed";
}
