/*
 * Builds soft and static bodies in a small scene and compares what the components report with what
 * the native engine holds under the same IDs. Tests that need engine bodies call StepSettings
 * first, then make a body, step the scene where the result depends on simulation, and read the
 * outcome back. Where a value has to be in place before creation, the component is added to an
 * inactive object, because activation is what creates the engine records.
 */
#include <gtest/gtest.h>

#include <limits>

#include "SoftScene.h"
#include "platform/base/Log.h"
#include "platform/base/TerrainData.h"
#include "platform/render/Terrain.h"
#include "runtime/components/KvPhysics.h"

using namespace ComponentTest;
using Platform::Vec3;

using KvBodyTest = SoftScene;

TEST_F(KvBodyTest, AGroupRootPacksItsLayerMatrixAsTheUpperTriangle) {
    StepSettings();
    // Eight layers give 8 + 7 + ... + 1 = 36 unordered pairs, counting a layer paired with itself.
    std::vector<bool> flags(36, false);
    flags[1] = true; // layers 0 and 1
    flags[static_cast<std::size_t>(KvBody::GroupFlagIndex(7, 7))] = true;
    KvSoftBody& root = MakeSoftBody("Root", {0.0f, 2.0f, 0.0f}, [&](KvSoftBody& _b) {
        _b.SetGroup(true, {"Default", "", "", "", "", "", "", ""}, flags);
    });
    const int32_t world = root.worldID();
    ASSERT_NE(root.groupID(), -1);
    for (int a = 0; a < 8; ++a)
        for (int b = a; b < 8; ++b)
            EXPECT_EQ(KvNative::KvWorldGroupGetColliding(world, root.groupID(), a, b),
                      (a == 0 && b == 1) || (a == 7 && b == 7))
                << a << " " << b;
    // Row 0 takes indices 0 to 7, so row 1 starts on its diagonal at 8 and the last pair lands on
    // 35. The pair (0, 1) is index 1, the flag set by hand above.
    EXPECT_EQ(KvBody::GroupFlagIndex(1, 1), 8);
    EXPECT_EQ(KvBody::GroupFlagIndex(7, 7), 35);
}

TEST_F(KvBodyTest, ABodyJoinsTheGroupOfTheRootAboveItAndWaitsForItsParent) {
    StepSettings();
    Platform::GameObject& top = Platform::GameObject::Create("Top");
    top.SetActive(false);
    KvSoftBody& root = top.AddComponent<KvSoftBody>();
    root.Setup(BoxTruss(), {}, true, 0.01f, true, false, 0, 1, false, 1, true, 0.2f, 2.0f);
    root.SetGroup(true, {}, {});
    // The child is made while its parent body is not created yet.
    KvSoftBody& child = MakeSoftBox("Child", {0.0f, 0.0f, 0.0f}, &top);
    EXPECT_FALSE(child.isValid());
    // This one activation brings up both bodies. The child copies its group from the root, so it
    // can only be created once the root has a group ID to give.
    top.SetActive(true);
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(child.isValid());
    EXPECT_EQ(child.groupID(), root.groupID());
    EXPECT_EQ(KvNative::WorldObjectGetGroup(child.worldID(), child.objectID()), root.groupID());
    // With no body above it there is no root to join, which reads as group -1.
    KvSoftBody& loner = MakeSoftBox("Loner", {5.0f, 2.0f, 0.0f});
    EXPECT_EQ(loner.groupID(), -1);
    EXPECT_EQ(child.FindParentBody(), &root);
}

TEST_F(KvBodyTest, TheWorldLayerIsTheObjectsLayer) {
    StepSettings();
    // The world layer comes from the game object and the group layer from the body's own field.
    // The different numbers, 9 and 3, would expose a swap.
    KvSoftBody& body = MakeSoftBody("Box", {0.0f, 2.0f, 0.0f}, [](KvSoftBody& _b) {
        _b.gameObject().setLayer(9);
        _b.groupLayer = 3;
    });
    EXPECT_EQ(KvNative::WorldObjectGetWorldLayer(body.worldID(), body.objectID()), 9);
    EXPECT_EQ(KvNative::WorldObjectGetGroupLayer(body.worldID(), body.objectID()), 3);
}

TEST_F(KvBodyTest, SoftBodySettingsReachTheInstanceAsCreationSays) {
    StepSettings();
    KvSoftBody& body = MakeSoftBody("Box", {0.0f, 2.0f, 0.0f}, [&](KvSoftBody& _b) {
        // A pressure of 5000 and an index of 2 are passed, as are a deactivation speed of 0.5 and
        // a time of 1, but with their features switched off none of them may reach the engine.
        _b.Setup(BoxTruss(), {nullptr}, true, 0.02f, false, false, 5000.0f, 2.0f, false, 2.0f, false, 0.5f, 1.0f);
    });
    const int32_t w = body.worldID(), t = body.trussInstanceID();
    EXPECT_EQ(KvNative::TrussInstanceGetInternalPressure(w, t), 0.0f);
    EXPECT_EQ(KvNative::TrussInstanceGetAdiabaticIndex(w, t), 0.0f);
    EXPECT_EQ(KvNative::TrussInstanceGetDeactivationSpeed(w, t), 0.0f);
    // Switched-off deactivation is expressed as a speed of zero and the longest time a float can
    // hold, so the wait never runs out in practice.
    EXPECT_EQ(KvNative::TrussInstanceGetDeactivationTime(w, t), std::numeric_limits<float>::max());
    EXPECT_EQ(KvNative::TrussInstanceGetMassScale(w, t), 2.0f);
    EXPECT_FLOAT_EQ(KvNative::ShapeGetMargin(body.shapeID()), 0.02f);
    EXPECT_FALSE(KvNative::TrussInstanceGetFastRotation(w, t));
    body.setFastRotation(true);
    EXPECT_TRUE(KvNative::TrussInstanceGetFastRotation(w, t));
    EXPECT_TRUE(body.isActive());
}

TEST_F(KvBodyTest, NodeViewsAndWorldPositions) {
    StepSettings();
    KvSoftBody& body = MakeSoftBox("Box", {1.0f, 3.0f, 2.0f});
    Steps(2);
    const auto world = body.nodePosition();
    const auto local = body.nodeLocalPosition();
    ASSERT_EQ(world.Count(), 8);
    // Local node positions are offsets from the transform's position, so adding it must give
    // exactly the world view. The body is not rotated here, so a plain sum is enough.
    const Vec3 expected = local[3] + body.transform().position();
    EXPECT_EQ(world[3].x, expected.x);
    EXPECT_EQ(world[3].y, expected.y);
    EXPECT_EQ(body.linkLength()[0], 1.0f);
    const auto plastic = body.linkPlastic();
    // The write goes through one view and is read through a freshly fetched one, which shows that
    // it reached the shared storage and not a private copy.
    plastic.Set(5, 0.125f);
    EXPECT_EQ(body.linkPlastic()[5], 0.125f);

    // One position, one unit above the body's origin, is sent to node 2. The call rewrites the
    // array in place from world position to offset, so a caller that needs the world values
    // afterwards must keep its own copy.
    std::vector<Vec3> positions{body.transform().position() + Vec3{0.0f, 1.0f, 0.0f}};
    body.SetNodeWorldPositions(positions, 2, 1);
    // The caller's array holds the offset that was sent.
    EXPECT_FLOAT_EQ(positions[0].y, 1.0f);
    EXPECT_FLOAT_EQ(body.nodeLocalPosition()[2].y, 1.0f);
}

TEST_F(KvBodyTest, WritingTheMatterAlreadyThereKeepsItsEngineMatter) {
    StepSettings();
    auto matter = std::make_shared<KvMatter>();
    KvSoftBody& body = MakeSoftBody("Box", {0.0f, 2.0f, 0.0f}, [&](KvSoftBody& _b) {
        _b.Setup(BoxTruss(), {matter}, true, 0.01f, true, false, 0, 1, false, 1, true, 0.2f, 2.0f);
    });
    // The ID is kept because it is needed after the swap, when the body no longer lists it.
    const int32_t id = body.matterIDs()[0];
    body.matters().Set(0, matter);
    EXPECT_EQ(body.matterIDs()[0], id);
    EXPECT_TRUE(KvNative::MatterExists(id));
    auto other = std::make_shared<KvMatter>();
    body.matters().Set(0, other);
    EXPECT_FALSE(KvNative::MatterExists(id));
    EXPECT_EQ(body.matters()[0], other);
}

TEST_F(KvBodyTest, AfterDestructionTheBodyReadsAsGone) {
    StepSettings();
    KvSoftBody& body = MakeSoftBox("Box", {0.0f, 2.0f, 0.0f});
    // Falling for a few steps gives the body a real velocity, so the zero read after destruction
    // means something.
    Steps(5);
    MakeSoftBox("Other", {5.0f, 2.0f, 0.0f});
    body.setEnabled(false);
    EXPECT_FALSE(body.exists());
    EXPECT_EQ(body.linearVelocity().y, 0.0f);
    EXPECT_EQ(KvBody::Find(body.objectID()), nullptr);
    // Capture starts after the reads above, so the single line counted below belongs to the
    // impulse alone.
    Platform::LogCapture log;
    body.ApplyImpulse({0.0f, 1.0f, 0.0f});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Truss doesn't exist");
}

TEST_F(KvBodyTest, RayCastFindsTheBodyItHits) {
    StepSettings();
    KvSoftBody& body = MakeSoftBox("Box", {0.0f, 5.0f, 0.0f});
    Steps(1);
    KvBody* hit = nullptr;
    Vec3 point, normal;
    int32_t face = -1;
    // The ray runs from height 10 down to -10, and the unit box made at height 5 has its top near
    // 5.5.
    ASSERT_TRUE(KvPhysics::RayCast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, nullptr, hit, point, normal, face));
    EXPECT_EQ(hit, &body);
    EXPECT_NEAR(point.y, body.transform().position().y + 0.5f, 0.05f);
    EXPECT_GE(face, 0);
    // Skipping the body, the ray finds nothing.
    EXPECT_FALSE(KvPhysics::RayCast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f, &body, hit, point, normal, face));
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(face, -1);
}

TEST_F(KvBodyTest, TheToolsHooksResetAndValidate) {
    Platform::GameObject& object = Platform::GameObject::Create("Tools");
    object.SetActive(false);
    KvSoftBody& soft = object.AddComponent<KvSoftBody>();
    // The object stays inactive, so only stored settings are involved. Validation fills the names
    // up to eight and puts "Default" in the first place, replacing "a".
    soft.SetGroup(true, {"a"}, {true});
    soft.Validate();
    EXPECT_EQ(soft.groupLayers(), (std::vector<std::string>{"Default", "", "", "", "", "", "", ""}));
    soft.Reset();
    EXPECT_FALSE(soft.groupRoot());
    soft.Setup(nullptr, {}, true, 0.0f, true, false, 0, 0.5f, false, 0.0f, true, 0.2f, 2.0f);
    soft.Validate();
    EXPECT_EQ(soft.massScale(), 0.01f);

    // Reset picks the collision type from what else is on the object: nothing gives None, a box
    // collider gives Inherit.
    KvStaticBody& ground = object.AddComponent<KvStaticBody>();
    ground.Reset();
    EXPECT_EQ(ground.collision, KvStaticBody::CollisionType::None);
    object.AddComponent<Platform::BoxCollider>();
    ground.Reset();
    EXPECT_EQ(ground.collision, KvStaticBody::CollisionType::Inherit);
    ground.collision = KvStaticBody::CollisionType::Capsule;
    ground.shapeSize = {0.5f, 0.2f, 0.0f};
    ground.margin = 0.0f;
    ground.Validate();
    // The capsule's y size is raised from 0.2 to twice its x size, 2 x 0.5 = 1, and a zero margin
    // is lifted to a small positive one.
    EXPECT_EQ(ground.shapeSize.y, 1.0f);
    EXPECT_EQ(ground.margin, 0.001f);
}

TEST_F(KvBodyTest, AStaticBodyOnARenderedTerrainCollidesWithThatSurface) {
    StepSettings();
    // Not square, so rows and columns cannot be swapped unnoticed.
    auto data = std::make_shared<Platform::TerrainData>();
    data->setExtents({8.0f, 2.0f, 6.0f});
    data->SetHeights(3, 4, {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.25f, 0.25f, 0.25f, 0.0f, 0.0f, 0.0f});
    Platform::GameObject& object = Platform::GameObject::Create("Hills");
    object.SetActive(false);
    object.AddComponent<Platform::Terrain>().terrainData = data;
    KvStaticBody& ground = object.AddComponent<KvStaticBody>();
    // Reset finds the terrain component beside it and takes over both the type and the height
    // data, so it has to run after that data is assigned.
    ground.Reset();
    ASSERT_EQ(ground.collision, KvStaticBody::CollisionType::Terrain);
    EXPECT_EQ(ground.terrain, data);
    object.SetActive(true);
    Steps(1);
    for (Vec3 at : {Vec3{1.0f, 0.0f, 1.0f}, Vec3{6.0f, 0.0f, 1.5f}, Vec3{3.0f, 0.0f, 4.5f}}) {
        KvBody* hit = nullptr;
        Vec3 point, normal;
        int32_t face = -1;
        ASSERT_TRUE(KvPhysics::RayCast({at.x, 10.0f, at.z}, {0.0f, -1.0f, 0.0f}, 20.0f, nullptr, hit, point, normal, face))
            << at.x << " " << at.z;
        EXPECT_EQ(hit, &ground);
        // The object sits at the origin, so world x and z can be passed straight to the height
        // lookup.
        EXPECT_NEAR(point.y, data->SampleHeight(at.x, at.z), 1e-3f) << at.x << " " << at.z;
    }
}

TEST_F(KvBodyTest, AMovedStaticBodyTakesItsColliderAlongAtTheNextStep) {
    StepSettings();
    KvStaticBody& ground = Ground();
    ground.transform().localPosition = {3.0f, -2.0f, 1.0f};
    // Moving the transform does not touch the engine by itself; the next step carries the pose
    // over. The move is a placement, so it leaves no velocity behind.
    Steps(1);
    const Platform::Mat4 pose = ground.currentTransform();
    EXPECT_EQ(pose.c3.x, 3.0f);
    EXPECT_EQ(pose.c3.y, -2.0f);
    EXPECT_EQ(KvNative::WorldObjectGetLinearVelocity(ground.worldID(), ground.objectID()).x, 0.0f);
}

TEST_F(KvBodyTest, AMassScaleWrittenBeforeCreationWaitsForIt) {
    StepSettings();
    Platform::GameObject& object = Platform::GameObject::Create("Box");
    object.SetActive(false);
    KvSoftBody& body = object.AddComponent<KvSoftBody>();
    body.Setup(BoxTruss(), {}, true, 0.01f, true, false, 0, 1, false, 1, true, 0.2f, 2.0f);
    {
        // The early write is reported but still stored. On activation the engine gets 3, not the 1
        // given to Setup. The inner scope ends the capture before creation.
        Platform::LogCapture log;
        body.setMassScale(3.0f);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, "World doesn't exist");
    }
    object.SetActive(true);
    EXPECT_EQ(KvNative::TrussInstanceGetMassScale(body.worldID(), body.trussInstanceID()), 3.0f);
}
