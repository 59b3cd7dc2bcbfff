/*
 * Builds objects from JSON templates and checks that the values reach the physics components, and
 * that unusable ones are logged and leave the defaults. The text goes through
 * ObjectTree::ParseTemplate, and Instantiate then makes the object, so reading and applying the
 * settings are tested together. The component types have to be registered before that, which the
 * fixture's constructor sees to.
 */
#include <gtest/gtest.h>

#include "PhysicsScene.h"
#include "platform/base/Log.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/scene/ObjectTree.h"

using namespace Platform;

namespace {

class PhysicsComponentSettings : public PhysicsTest::PhysicsScene {
protected:
    // googletest makes a new fixture for each test, so Register runs again for each one in the
    // same process and must bear repeating.
    PhysicsComponentSettings() { PhysicsComponentTypes::Register(); }

    // The parsed tree goes out of scope on return, while the object made from it lives on for the
    // test.
    static GameObject& Build(const char* _text) {
        auto tree = ObjectTree::ParseTemplate(_text, "templates/Test.json");
        EXPECT_TRUE(tree);
        return tree->Instantiate({0.0f, 0.0f, 0.0f}, Quat::Identity());
    }
};

} // namespace

TEST_F(PhysicsComponentSettings, FilesSetTheCollidersAndTheBody) {
    GameObject& object = Build(R"({"name": "Prop", "components": [
        {"type": "RigidBody", "mass": 12.5, "useGravity": false, "isKinematic": true},
        {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 3, 4], "isTrigger": true},
        {"type": "SphereCollider", "radius": 0.25},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 2.5, "direction": 2},
        {"type": "MeshCollider", "convex": true, "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "indices": [0, 2, 1]},
        {"type": "TerrainCollider", "resolution": 2, "heights": [0, 0.5, 1, 0], "size": [4, 2, 4]}]})");
    auto* body = object.GetComponent<RigidBody>();
    // Exact comparison works for 12.5, 0.25 and 2.5 because binary floats hold them without
    // rounding.
    EXPECT_EQ(body->mass(), 12.5f);
    EXPECT_FALSE(body->useGravity);
    EXPECT_TRUE(body->isKinematic());
    auto* box = object.GetComponent<BoxCollider>();
    EXPECT_EQ(box->center().y, 1.0f);
    EXPECT_EQ(box->size().z, 4.0f);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(object.GetComponent<SphereCollider>()->radius(), 0.25f);
    auto* capsule = object.GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->height(), 2.5f);
    EXPECT_EQ(capsule->direction(), 2);
    auto* mesh = object.GetComponent<MeshCollider>();
    EXPECT_TRUE(mesh->convex());
    ASSERT_EQ(mesh->vertices().size(), 3u);
    EXPECT_EQ(mesh->indices(), (std::vector<int>{0, 2, 1}));
    auto* terrain = object.GetComponent<TerrainCollider>();
    // Ends the test if no data arrived, since the next lines dereference it.
    ASSERT_TRUE(terrain->terrainData());
    EXPECT_EQ(terrain->terrainData()->sizeX(), 2);
    EXPECT_EQ(terrain->terrainData()->extents().x, 4.0f);
}

TEST_F(PhysicsComponentSettings, BadValuesAreWarnedAndKeepTheDefaults) {
    LogCapture log;
    GameObject& object = Build(R"({"name": "Prop", "components": [
        {"type": "CapsuleCollider", "direction": 5},
        {"type": "MeshCollider", "vertices": [[0, 0, 0]], "indices": [0, 1, 2]}]})");
    EXPECT_EQ(object.GetComponent<CapsuleCollider>()->direction(), 1);
    // One vertex makes the indices 1 and 2 out of range, and the mesh is refused whole, its valid
    // vertex included.
    EXPECT_TRUE(object.GetComponent<MeshCollider>()->vertices().empty());
    // At least one line for each of the two bad components; how many more are logged is left open.
    EXPECT_GE(log.lines().size(), 2u);
}
