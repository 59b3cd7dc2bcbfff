/*
 * Plays whole scenes with soft boxes and checks where they end up: resting and asleep, dented,
 * skinned, reporting contacts, and the same whether run serially or on workers. A scene is either
 * loaded from a file or built in code after StepSettings, then advanced by Steps; results are read
 * from the nodes, the drawn mesh or the collected reports. Settled positions are compared with a
 * tolerance, usually 0.05 m, while results that must be reproduced or left untouched are compared
 * exactly.
 */
#include <gtest/gtest.h>

#include "SoftScene.h"
#include "platform/base/JobSystem.h"

using namespace ComponentTest;

using KvSoftBodyTest = SoftScene;

TEST_F(KvSoftBodyTest, ASoftBoxFromASceneFileFallsOnAStaticBoxAndSleeps) {
    LoadScene("SoftBoxDrop");
    const std::vector<KvSoftBody*> found = Platform::Scenes::FindObjectsOfType<KvSoftBody>();
    ASSERT_EQ(found.size(), 1u);
    KvSoftBody* box = found.front();
    ASSERT_TRUE(box->isValid());
    EXPECT_EQ(box->nodeCount(), 8);
    // Eight corners joined pairwise make 8 * 7 / 2 = 28 links, so every corner is tied to all the
    // others.
    EXPECT_EQ(box->linkCount(), 28);
    Steps(100);
    EXPECT_NEAR(LowestY(*box), 0.0f, 0.05f);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.1f);
    Steps(300);
    // After 400 steps in all the box must be asleep, which the exact comparison below depends on.
    EXPECT_FALSE(box->isActive());
    const std::vector<Platform::Vec3> resting = Nodes(*box);
    Steps(50);
    const std::vector<Platform::Vec3> later = Nodes(*box);
    for (std::size_t i = 0; i < resting.size(); ++i) {
        // A sleeping body is not advanced, so its nodes must keep the same values over 50 steps; a
        // tolerance would hide slow creep.
        EXPECT_EQ(resting[i].x, later[i].x);
        EXPECT_EQ(resting[i].y, later[i].y);
    }
}

namespace {

// All 16 x 16 samples are equal, so the resting height does not depend on where the box lands. The
// field is 30 m wide and starts at its corner, which is why the test moves it by -15 m in x and z
// to centre it under the box.
std::shared_ptr<Platform::TerrainData> FlatTerrain() {
    std::vector<float> heights(16 * 16, 0.5f);
    return std::make_shared<Platform::TerrainData>(16, heights, Platform::Vec3{30.0f, 2.0f, 30.0f});
}

} // namespace

// The ground a soft box lands on, each from an engine collider through Inherit.
class KvSoftBodyGround : public SoftScene, public testing::WithParamInterface<const char*> {};

// Each branch places its surface at y = 0, so the same two checks at the end hold for all three
// colliders.
TEST_P(KvSoftBodyGround, ASoftBoxRestsOnAnInheritedCollider) {
    StepSettings();
    Platform::GameObject& ground = Platform::GameObject::Create("Ground");
    ground.SetActive(false);
    const std::string kind = GetParam();
    if (kind == "box") {
        // Half the 1 m thickness below zero, which brings the top face to y = 0.
        ground.transform().localPosition = {0.0f, -0.5f, 0.0f};
        ground.AddComponent<Platform::BoxCollider>().setSize({20.0f, 1.0f, 20.0f});
    } else if (kind == "mesh") {
        std::vector<Platform::Vec3> vertices{{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
        // The index order decides which way the faces point. For 0, 2, 1 the edges are (20, 0, 20)
        // and (20, 0, 0), whose cross product is (0, 400, 0), so the face points up at the falling
        // box.
        ground.AddComponent<Platform::MeshCollider>().SetSharedMesh(vertices, std::vector<int>{0, 2, 1, 0, 3, 2});
    } else {
        // Heights of 0.5 of 2 m: the surface at y = 1 above an origin at y = -1.
        ground.transform().localPosition = {-15.0f, -1.0f, -15.0f};
        ground.AddComponent<Platform::TerrainCollider>().setTerrainData(FlatTerrain());
    }
    KvStaticBody& body = ground.AddComponent<KvStaticBody>();
    body.collision = KvStaticBody::CollisionType::Inherit;
    ground.SetActive(true);
    // Checked before anything falls: a box could come to rest on the wrong kind of shape and the
    // height checks would still pass.
    const auto shapeType = KvNative::ShapeGetType(body.shapeID());
    EXPECT_EQ(shapeType, kind == "box"    ? KvNative::ShapeType::CONVEX
                         : kind == "mesh" ? KvNative::ShapeType::MESH
                                          : KvNative::ShapeType::TERRAIN);

    KvSoftBody& box = MakeSoftBox("SoftBox", {0.0f, 2.0f, 0.0f});
    Steps(120);
    // The lowest node shows that the box neither sank in nor hovers, and the height that it was
    // not squashed.
    EXPECT_NEAR(LowestY(box), 0.0f, 0.05f) << kind;
    EXPECT_NEAR(Height(box), 1.0f, 0.05f) << kind;
}

INSTANTIATE_TEST_SUITE_P(Colliders, KvSoftBodyGround, testing::Values("box", "mesh", "terrain"));

TEST_F(KvSoftBodyTest, AHardLandingDentsForGoodAndTheSkinFollowsBothWays) {
    StepSettings();
    Ground();
    // The flag given to CubeMesh is the only difference between the boxes apart from their place,
    // and it selects the way the skin is written, as skinStream confirms below.
    std::shared_ptr<Platform::Mesh> rest[2] = {CubeMesh(true), CubeMesh(false)};
    KvSoftBody* boxes[2];
    for (int i = 0; i < 2; ++i) {
        boxes[i] = &MakeSoftBody("Box" + std::to_string(i), {i * 4.0f, 8.0f, 0.0f}, [&](KvSoftBody& _body) {
            _body.gameObject().AddComponent<Platform::MeshFilter>().setSharedMesh(rest[i]);
            // On a corner, so the landing crushes it.
            _body.transform().localRotation = Platform::Quat::Euler(35.0f, 0.0f, 45.0f);
        });
    }
    Steps(150);
    for (int i = 0; i < 2; ++i) {
        KvSoftBody& box = *boxes[i];
        EXPECT_EQ(box.skinStream(), i == 0);
        EXPECT_GT(TotalPlastic(box), 0.01f);
        // The skinned mesh is the skin's output now, and it left the rest shape.
        std::shared_ptr<Platform::Mesh> skinned = box.gameObject().GetComponent<Platform::MeshFilter>()->sharedMesh();
        // The filter must hold a mesh of its own by now; skinning into the shared one would deform
        // it for other users.
        ASSERT_NE(skinned, rest[i]);
        const std::vector<Platform::Vec3> drawn = skinned->GetVertices();
        std::vector<Platform::Vec3> positions(drawn.size()), normals(drawn.size());
        std::vector<Platform::Vec4> tangents(drawn.size());
        // Computes the skin afresh from the current nodes, as the reference for what was drawn.
        // Both come from the same state, so the vertices must match exactly.
        KvNative::WorldObjectComputeSkinning(box.worldID(), box.objectID(), positions, normals, tangents, 0,
                                             static_cast<int32_t>(drawn.size()));
        float moved = 0.0f;
        const std::vector<Platform::Vec3> original = rest[i]->GetVertices();
        for (std::size_t v = 0; v < drawn.size(); ++v) {
            EXPECT_EQ(drawn[v].x, positions[v].x) << i << " " << v;
            EXPECT_EQ(drawn[v].y, positions[v].y) << i << " " << v;
            EXPECT_EQ(drawn[v].z, positions[v].z) << i << " " << v;
            moved = std::max(moved, Platform::Distance(drawn[v], original[v]));
        }
        EXPECT_GT(moved, 0.01f);
    }
    // Both boxes fell alike, so both ways drew the same vertices.
    const auto a = boxes[0]->gameObject().GetComponent<Platform::MeshFilter>()->sharedMesh()->GetVertices();
    const auto b = boxes[1]->gameObject().GetComponent<Platform::MeshFilter>()->sharedMesh()->GetVertices();
    // A small tolerance, since the boxes fall at different x positions and their arithmetic may
    // round differently.
    for (std::size_t v = 0; v < a.size(); ++v) EXPECT_NEAR(a[v].y, b[v].y, 1e-3f) << v;
    // For good: the dent outlasts the rest of the fall and the sleep.
    const float dent = TotalPlastic(*boxes[0]);
    // Waits up to 1000 more steps for sleep and stops early once the body is inactive.
    for (int i = 0; i < 20 && boxes[0]->isActive(); ++i) Steps(50);
    EXPECT_FALSE(boxes[0]->isActive());
    // Exact: plastic deformation must neither recover nor grow while the box settles.
    EXPECT_EQ(TotalPlastic(*boxes[0]), dent);
    // Taken apart, the object's mesh goes back to the shared one.
    boxes[0]->setEnabled(false);
    // Compared as pointers: the filter must hold the very mesh it was given, not a copy.
    EXPECT_EQ(boxes[0]->gameObject().GetComponent<Platform::MeshFilter>()->sharedMesh(), rest[0]);
}

TEST_F(KvSoftBodyTest, CollisionReportsReachEveryListenerInOrderWithTheContactsData) {
    StepSettings();
    KvStaticBody& ground = Ground();
    KvSoftBody& box = MakeSoftBox("SoftBox", {0.0f, 0.7f, 0.0f});
    // Keeps the shared pointers, so the reports can be examined after the steps that sent them.
    std::vector<std::pair<int, std::shared_ptr<const KvBody::Contact>>> heard;
    box.onCollision.Add([&](const std::shared_ptr<const KvBody::Contact>& _c) { heard.emplace_back(1, _c); });
    box.onCollision.Add([&](const std::shared_ptr<const KvBody::Contact>& _c) { heard.emplace_back(2, _c); });
    Steps(30);
    ASSERT_FALSE(heard.empty());
    // Each report adds one entry per listener, so an odd count would mean that one of them missed
    // a report.
    ASSERT_EQ(heard.size() % 2, 0u);
    for (std::size_t i = 0; i < heard.size(); i += 2) {
        EXPECT_EQ(heard[i].first, 1);
        EXPECT_EQ(heard[i + 1].first, 2);
        // Both listeners get the same report.
        EXPECT_EQ(heard[i].second, heard[i + 1].second);
    }
    // The last report is used, since by then the box has come down onto the ground.
    const KvBody::Contact& contact = *heard.back().second;
    EXPECT_EQ(contact.bodyA.get(), &box);
    EXPECT_EQ(contact.bodyB.get(), &ground);
    EXPECT_NEAR(contact.averagePosition.y, 0.0f, 0.05f);
    // The sign is ignored, as only the axis of the normal matters here: close to vertical on flat
    // ground.
    EXPECT_GT(std::abs(contact.averageNormal.y), 0.9f);
    EXPECT_GT(Platform::Length(contact.totalImpulse), 0.0f);
}

TEST_F(KvSoftBodyTest, AScenePlaysTheSameBitsSerialAndAsynchronousOnWorkers) {
    auto play = [&](bool _serial) {
        // Set before the scene is loaded, so the whole run, creation included, uses one mode.
        Platform::JobSystem::Shared().SetSerial(_serial);
        LoadScene("SoftBoxDrop");
        KvSoftBody& box = *Platform::Scenes::FindObjectsOfType<KvSoftBody>().front();
        // On workers the advance runs in the background between steps as well.
        Platform::Scenes::FindObjectsOfType<KvSceneSettings>().front()->asyncSimulation = !_serial;
        Steps(80);
        std::vector<Platform::Vec3> nodes(8), velocities(8);
        KvNative::TrussInstanceGetNodes(box.worldID(), box.trussInstanceID(), nodes, velocities, 0);
        // Takes the whole scene down, so that the second run starts from a new world and not from
        // state left by the first.
        for (Platform::GameObject* root : Platform::Scenes::activeScene().rootObjects())
            Platform::Object::DestroyImmediate(root);
        EXPECT_FALSE(KvWorld::created());
        return nodes;
    };
    const std::vector<Platform::Vec3> serial = play(true);
    const std::vector<Platform::Vec3> workers = play(false);
    // The job system is shared by the process, so the mode is set explicitly for whatever runs
    // after this test.
    Platform::JobSystem::Shared().SetSerial(false);
    for (std::size_t i = 0; i < serial.size(); ++i) {
        // Exact equality: neither the spread over threads nor the background advance may change
        // the result by a single rounding.
        EXPECT_EQ(serial[i].x, workers[i].x) << i;
        EXPECT_EQ(serial[i].y, workers[i].y) << i;
        EXPECT_EQ(serial[i].z, workers[i].z) << i;
    }
}

TEST_F(KvSoftBodyTest, SoftBoxesFromASceneFileRestOnABoxAMeshAndATerrainFromBulletColliders) {
    LoadScene("SoftBoxGrounds");
    const std::vector<KvStaticBody*> grounds = Platform::Scenes::FindObjectsOfType<KvStaticBody>();
    ASSERT_EQ(grounds.size(), 3u);
    const KvNative::ShapeType types[3] = {KvNative::ShapeType::CONVEX, KvNative::ShapeType::MESH,
                                          KvNative::ShapeType::TERRAIN};
    // Pairs the grounds with the expected types by index, so it relies on the search returning
    // them in the order box, mesh, terrain.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(KvNative::ShapeGetType(grounds[i]->shapeID()), types[i]) << i;
    const std::vector<KvSoftBody*> boxes = Platform::Scenes::FindObjectsOfType<KvSoftBody>();
    ASSERT_EQ(boxes.size(), 3u);
    Steps(120);
    // The three surfaces share the height y = 0, so one pair of limits fits all the boxes; the
    // name in the message tells which one failed.
    for (KvSoftBody* box : boxes) {
        EXPECT_NEAR(LowestY(*box), 0.0f, 0.05f) << box->name();
        EXPECT_NEAR(Height(*box), 1.0f, 0.05f) << box->name();
    }
}
