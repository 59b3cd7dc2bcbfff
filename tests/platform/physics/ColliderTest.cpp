/*
 * Tests how colliders treat refused input, scale and attachment to a body, by building objects in
 * a scene and casting rays straight down on them. The height of the hit shows the shape that the
 * physics world holds, not just what the component's getters report. Expected errors and warnings
 * are gathered by a LogCapture, which is made after the set-up so that it covers just the calls
 * under test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "PhysicsScene.h"
#include "platform/base/Log.h"

using namespace Platform;
using namespace PhysicsTest;

namespace {

const Vec3 Down{0.0f, -1.0f, 0.0f};

// A miss gives NaN, which fails any EXPECT_NEAR, so a lost surface cannot pass for one at height
// 0.
float TopAt(Vec3 _above) {
    RaycastHit hit;
    return Physics::Raycast(_above, Down, hit, 100.0f) ? hit.point.y : std::numeric_limits<float>::quiet_NaN();
}

} // namespace

TEST_F(PhysicsScene, AMeshIsRefusedWhole) {
    MeshCollider& mesh = FlatMesh("floor", {0.0f, 0.0f, 0.0f}, 1.0f);
    std::vector<Vec3> three{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    LogCapture capture;
    EXPECT_FALSE(mesh.SetSharedMesh(three, std::vector<int>{0, 1}));
    EXPECT_FALSE(mesh.SetSharedMesh(three, std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(mesh.SetSharedMesh(three, std::vector<int>{0, -1, 2}));
    std::vector<Vec3> broken{
        {0.0f, 0.0f, 0.0f}, {std::numeric_limits<float>::infinity(), 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    EXPECT_FALSE(mesh.SetSharedMesh(broken, std::vector<int>{0, 1, 2}));
    EXPECT_EQ(capture.Count(LogLevel::Error), 4);
    EXPECT_EQ(mesh.vertices().size(), 4u) << "the mesh it had stays";
    EXPECT_EQ(mesh.indices().size(), 6u);
    // The refused triangles lie where z is 0 or more, so a hit at z = -0.9 must come from the
    // square the mesh had before.
    EXPECT_NEAR(TopAt({0.9f, 5.0f, -0.9f}), 0.0f, 1e-4f);

    // An empty mesh has no surface.
    EXPECT_TRUE(mesh.SetSharedMesh({}, {}));
    EXPECT_TRUE(std::isnan(TopAt({0.0f, 5.0f, 0.0f})));
}

TEST_F(PhysicsScene, ACapsuleRefusesAnUnknownDirection) {
    auto& capsule = Object("capsule", {0.0f, 0.0f, 0.0f}).AddComponent<CapsuleCollider>();
    LogCapture capture;
    capsule.setDirection(3);
    capsule.setDirection(-1);
    EXPECT_EQ(capsule.direction(), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    // Still upright, the capsule reaches 1 m above its centre; lying down it would reach just its
    // radius, 0.5 m.
    EXPECT_NEAR(TopAt({0.0f, 5.0f, 0.0f}), 1.0f, 2e-3f);

    // Shorter than its width, it is a ball.
    capsule.setHeight(0.4f);
    EXPECT_NEAR(TopAt({0.0f, 5.0f, 0.0f}), 0.5f, 2e-3f);
}

TEST_F(PhysicsScene, ShapesFollowTheScaleOfTheirObjectAndParents) {
    GameObject& parent = Object("parent", {0.0f, 0.0f, 0.0f});
    parent.transform().localScale = {2.0f, 2.0f, 2.0f};
    GameObject& child = Object("child", {0.0f, 0.0f, 0.0f});
    child.SetParent(&parent, false);
    child.transform().localPosition = {0.0f, 1.0f, 0.0f}; // 2 m up in the world
    auto& sphere = child.AddComponent<SphereCollider>();
    sphere.setRadius(0.5f);
    // The parent's scale doubles the radius to 1 and puts the centre at y = 2, hence 3.
    EXPECT_NEAR(TopAt({0.0f, 10.0f, 0.0f}), 3.0f, 2e-3f);
    child.transform().localScale = {1.0f, 3.0f, 1.0f}; // the largest axis counts
    // The scale along y is now 2 * 3 = 6: a radius of 3 over a centre at 2 gives 5.
    EXPECT_NEAR(TopAt({0.0f, 10.0f, 0.0f}), 5.0f, 2e-3f);
    parent.transform().localScale = {-1.0f, 1.0f, 1.0f};
    EXPECT_NEAR(TopAt({0.0f, 10.0f, 0.0f}), 2.5f, 2e-3f) << "a mirrored object keeps its size";
}

TEST_F(PhysicsScene, ATriangleMeshOnAMovingBodyIsWarnedAbout) {
    MeshCollider& mesh = FlatMesh("plate", {0.0f, 0.0f, 0.0f}, 1.0f);
    RigidBody& body = Body(mesh);
    LogCapture capture;
    body.position(); // the body takes its colliders in
    EXPECT_TRUE(capture.Contains("collides only with convex shapes"));
    LogCapture quiet;
    // The mesh turns convex while the body is still kinematic, so the body never takes in a
    // triangle mesh as a dynamic one here.
    body.setIsKinematic(true);
    body.position();
    mesh.setConvex(true);
    body.setIsKinematic(false);
    body.position();
    EXPECT_EQ(quiet.lines().size(), 0u) << "kinematic, or convex, it is fine";
}
