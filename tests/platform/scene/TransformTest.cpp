/*
 * Checks how a child's world pose is worked out from its own local values and its parent's, and
 * how world values are written back into local ones. The fixture sets up one parent and one child.
 * The tests then read the child through its pose getters, its point and direction conversions and
 * its matrices, and move it to other parents.
 */
#include <gtest/gtest.h>

#include "platform/base/Scalar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"

#include "../ExpectMaths.h"

using namespace Platform;
using PlatformTest::ExpectNear;
using PlatformTest::ExpectSameRotation;

namespace {

// parent at (1, 0, 0), turned 90 degrees right, scaled 2; child one metre ahead of it.
class Poses : public testing::Test {
protected:
    void SetUp() override {
        parent.transform().localPosition = {1.0f, 0.0f, 0.0f};
        parent.transform().localRotation = Quat::AngleAxis(90.0f, {0.0f, 1.0f, 0.0f});
        parent.transform().localScale = {2.0f, 2.0f, 2.0f};
        // With false the child's local values stay as they are. Keeping the world pose instead
        // would turn its local scale into 0.5, and the lossy scale of 2 expected below would come
        // out as 1.
        child.SetParent(&parent, false);
        child.transform().localPosition = {0.0f, 0.0f, 1.0f};
        child.transform().localRotation = Quat::AngleAxis(90.0f, {1.0f, 0.0f, 0.0f});
    }

    // Declared first, so it is constructed before GameObject::Create runs for the two members
    // below.
    HeadlessRunner runner;
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child");
};

} // namespace

TEST_F(Poses, WorldPoseFollowsTheParents) {
    Transform& t = child.transform();
    // The local offset (0, 0, 1) is doubled by the parent's scale, turned onto +x and added to (1,
    // 0, 0).
    ExpectNear(t.position(), {3.0f, 0.0f, 0.0f});
    ExpectSameRotation(t.rotation(), parent.transform().rotation() * t.localRotation);
    ExpectNear(t.lossyScale(), {2.0f, 2.0f, 2.0f});
    // Pitched down 90 degrees after the parent's right turn: forward points down.
    ExpectNear(t.forward(), {0.0f, -1.0f, 0.0f});
    ExpectNear(t.up(), {1.0f, 0.0f, 0.0f});
    ExpectNear(t.right(), {0.0f, 0.0f, -1.0f});
    // A point takes scale, rotation and position: one unit forward becomes 2 down from (3, 0, 0).
    // The direction on the next line takes the rotation alone, so its length stays 1.
    ExpectNear(t.TransformPoint({0.0f, 0.0f, 1.0f}), {3.0f, -2.0f, 0.0f});
    ExpectNear(t.TransformDirection({0.0f, 0.0f, 1.0f}), {0.0f, -1.0f, 0.0f});
}

TEST_F(Poses, PointsDirectionsAndMatricesGoBothWays) {
    Transform& t = child.transform();
    Vec3 p{0.3f, -1.2f, 2.5f};
    ExpectNear(t.InverseTransformPoint(t.TransformPoint(p)), p);
    ExpectNear(t.InverseTransformDirection(t.TransformDirection(p)), p);
    ExpectNear(TransformPoint(t.localToWorldMatrix(), p), t.TransformPoint(p));
    ExpectNear(TransformPoint(t.worldToLocalMatrix(), p), t.InverseTransformPoint(p));
    Mat4 identity = t.localToWorldMatrix() * t.worldToLocalMatrix();
    ExpectNear(TransformPoint(identity, p), p);
    ExpectNear(TransformDirection(identity, p), p);
}

TEST_F(Poses, SettingTheWorldPoseWritesTheLocalOne) {
    Transform& t = child.transform();
    Quat turned = Quat::Euler(0.0f, 30.0f, 0.0f);
    // The offset from the parent is (4, 1, -2) in the world, which is 2 along the parent's right,
    // 1 up and 4 along its forward, before the scale halves it.
    t.SetPositionAndRotation({5.0f, 1.0f, -2.0f}, turned);
    ExpectNear(t.position(), {5.0f, 1.0f, -2.0f});
    ExpectSameRotation(t.rotation(), turned);
    // In the parent's frame: 4 m behind it on its right axis, halved by its scale.
    ExpectNear(t.localPosition, {1.0f, 0.5f, 2.0f});

    t.LookAt({5.0f, 1.0f, 10.0f});
    ExpectNear(t.forward(), {0.0f, 0.0f, 1.0f});
    ExpectNear(t.up(), {0.0f, 1.0f, 0.0f});
}

TEST_F(Poses, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    GameObject& other = GameObject::Create("other");
    other.transform().localPosition = {0.0f, 10.0f, 0.0f};
    other.transform().localRotation = Quat::Euler(0.0f, 0.0f, 45.0f);
    other.transform().localScale = {4.0f, 4.0f, 4.0f};

    Transform& t = child.transform();
    Vec3 position = t.position();
    Quat rotation = t.rotation();
    Vec3 local = t.localPosition;
    // Without the second argument the world pose is kept, so the local scale becomes 2 / 4 = 0.5.
    child.SetParent(&other);
    ExpectNear(t.position(), position, 1e-4f);
    ExpectSameRotation(t.rotation(), rotation);
    ExpectNear(t.lossyScale(), {2.0f, 2.0f, 2.0f});

    local = t.localPosition;
    child.SetParent(&parent, false);
    ExpectNear(t.localPosition, local);
    ExpectNear(t.lossyScale(), {1.0f, 1.0f, 1.0f}); // its local 0.5 under the parent's 2
    Vec3 world = t.position();
    child.SetParent(nullptr);
    ExpectNear(t.localScale, {1.0f, 1.0f, 1.0f});
    ExpectNear(t.localPosition, world, 1e-4f);
    EXPECT_EQ(child.parent(), nullptr);
}
