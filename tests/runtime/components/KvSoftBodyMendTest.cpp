/*
 * Tests the edges of a soft body's life: out-of-range setup values, weak links held up by gas,
 * nested bodies, a creation that throws, a missing truss, and teardown in differing orders. Bodies
 * are made through MakeSoftBody, whose callback configures them before they are created. The
 * checks then read KvNative's static lists of shared trusses, meshes and matters, where a wrong
 * size or refCount reveals something taken twice or not given back, and the map behind
 * KvBody::Find. StepSettings comes first in each test, as the bodies need their world.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "SoftScene.h"
#include "platform/base/Log.h"

using namespace ComponentTest;

using KvSoftBodyMendTest = SoftScene;

namespace {

// A soft box whose creation fails after its engine objects are made.
class FailingSoftBody : public KvSoftBody {
protected:
    // Creation calls this virtual on its way, so the throw interrupts it midway without any
    // malformed input.
    KvComponent* GetComponentMaster() override { throw std::invalid_argument("no master"); }
};

// Writes into a copy, so the truss passed in keeps its own link values for other bodies.
std::shared_ptr<KvTruss> WeakTruss(const std::shared_ptr<KvTruss>& _truss) {
    auto weak = std::make_shared<KvTruss>(*_truss);
    for (float& k : weak->linkStiffness) k = 5.0f;
    for (float& c : weak->linkDamping) c = 5.0f;
    for (float& e : weak->linkElastic) e = 10.0f;
    return weak;
}

} // namespace

TEST_F(KvSoftBodyMendTest, AGasFilledBodyAtTheDefaultIndexHoldsItsShape) {
    StepSettings();
    Ground();
    // Links too weak to carry the box alone; the gas at the default index 1
    // would give no pressure at all.
    const std::shared_ptr<KvTruss> weak = WeakTruss(BoxTruss());
    // The two bodies share one truss and differ only in the sixth argument, the gas filling, so a
    // difference in height can only come from the gas.
    KvSoftBody& filled = MakeSoftBody("Filled", {0.0f, 0.6f, 0.0f}, [&](KvSoftBody& _b) {
        _b.Setup(weak, {nullptr}, true, 0.01f, true, true, 20000.0f, 1.0f, false, 1.0f, true, 0.2f, 2.0f);
    });
    KvSoftBody& empty = MakeSoftBody("Empty", {4.0f, 0.6f, 0.0f}, [&](KvSoftBody& _b) {
        _b.Setup(weak, {nullptr}, true, 0.01f, true, false, 20000.0f, 1.0f, false, 1.0f, true, 0.2f, 2.0f);
    });
    // The index 1 given to Setup arrives as 1.1; a body without filling gets 0 instead.
    EXPECT_FLOAT_EQ(KvNative::TrussInstanceGetAdiabaticIndex(filled.worldID(), filled.trussInstanceID()), 1.1f);
    EXPECT_EQ(KvNative::TrussInstanceGetAdiabaticIndex(empty.worldID(), empty.trussInstanceID()), 0.0f);
    Steps(150);
    // Both start about 1 m tall: the gas keeps the first near that, while the second slumps under
    // its own weight.
    EXPECT_GT(Height(filled), 0.9f);
    EXPECT_LT(Height(empty), 0.6f);
}

TEST_F(KvSoftBodyMendTest, ValuesFromCodeAreHeldToTheToolsBounds) {
    StepSettings();
    KvSoftBody& body = MakeSoftBody("Box", {0.0f, 2.0f, 0.0f}, [&](KvSoftBody& _b) {
        _b.Setup(BoxTruss(), {nullptr}, true, 0.0f, true, true, 1000.0f, 50.0f, false, 0.0f, true, 0.2f, 2.0f);
    });
    // Three of the values above are out of bounds: the mass scale 0 is raised to 0.01, the margin
    // 0 to 0.001, and the index 50 is brought down to 11.1.
    EXPECT_FLOAT_EQ(KvNative::TrussInstanceGetMassScale(body.worldID(), body.trussInstanceID()), 0.01f);
    EXPECT_FLOAT_EQ(KvNative::ShapeGetMargin(body.shapeID()), 0.001f);
    EXPECT_FLOAT_EQ(KvNative::TrussInstanceGetAdiabaticIndex(body.worldID(), body.trussInstanceID()), 11.1f);
}

TEST_F(KvSoftBodyMendTest, ReEnablingAParentBodyDoesNotCreateItsChildAgain) {
    StepSettings();
    KvSoftBody& parent = MakeSoftBox("Parent", {0.0f, 2.0f, 0.0f});
    KvSoftBody& child = MakeSoftBox("Child", {0.0f, 2.0f, 0.0f}, &parent.gameObject());
    ASSERT_TRUE(child.isValid());
    ASSERT_EQ(KvNative::sm_sharedTrusses.size(), 1u);
    // Parent and child use the same truss, so there is one entry with a reference from each.
    EXPECT_EQ(KvNative::sm_sharedTrusses[0].refCount, 2);
    const int32_t childObject = child.objectID();
    const int32_t childInstance = child.trussInstanceID();
    // Only the parent's component is toggled, so the child stays created throughout. Creating it
    // again would replace its IDs and raise the refCount to 3.
    parent.setEnabled(false);
    parent.setEnabled(true);
    // The child keeps its one object and instance, and holds the truss once.
    EXPECT_EQ(child.objectID(), childObject);
    EXPECT_EQ(child.trussInstanceID(), childInstance);
    EXPECT_EQ(KvNative::sm_sharedTrusses[0].refCount, 2);
    // One release from each body must empty the list; a reference taken twice would keep the entry
    // alive here.
    child.setEnabled(false);
    parent.setEnabled(false);
    EXPECT_TRUE(KvNative::sm_sharedTrusses.empty());
}

TEST_F(KvSoftBodyMendTest, ADestroyedBodyLeavesTheBodyMapEvenAfterItsWorld) {
    StepSettings();
    KvSoftBody& a = MakeSoftBox("A", {0.0f, 2.0f, 0.0f});
    const int32_t object = a.objectID();
    ASSERT_EQ(KvBody::Find(object), &a);
    // The world goes first (its object destroyed by hand), then the body.
    Platform::Object::DestroyImmediate(&KvWorld::instance().gameObject());
    // Teardown now runs without the world the body was made in and must still remove its map
    // entry, or Find would go on returning a body that has been taken down.
    a.setEnabled(false);
    EXPECT_EQ(KvBody::Find(object), nullptr);
    // A new body in a new world takes its handle's entry.
    KvSoftBody& b = MakeSoftBox("B", {0.0f, 2.0f, 0.0f});
    EXPECT_EQ(KvBody::Find(b.objectID()), &b);
    // A single reference shows that the first body also gave back its truss after its world was
    // gone; otherwise the count would be 2.
    EXPECT_TRUE(KvNative::sm_sharedTrusses.size() == 1u && KvNative::sm_sharedTrusses[0].refCount == 1);
}

TEST_F(KvSoftBodyMendTest, ACreationThatThrowsLeavesNoEngineObjects) {
    StepSettings();
    Platform::LogCapture log;
    // The exception does not reach the test: MakeSoftBody returns normally with a body that is
    // merely invalid.
    FailingSoftBody& body = MakeSoftBody<FailingSoftBody>("Failing", {0.0f, 2.0f, 0.0f}, [](KvSoftBody& _b) {
        // With a mesh present, creation has a skin and a shared mesh to undo as well as the truss.
        _b.gameObject().AddComponent<Platform::MeshFilter>().setSharedMesh(CubeMesh(true));
    });
    EXPECT_FALSE(body.isValid());
    EXPECT_FALSE(KvNative::WorldObjectExists(body.worldID(), body.objectID()));
    EXPECT_EQ(KvBody::Find(body.objectID()), nullptr);
    EXPECT_TRUE(KvNative::sm_sharedTrusses.empty());
    EXPECT_TRUE(KvNative::sm_sharedMeshes.empty());
    EXPECT_TRUE(KvNative::sm_sharedMatters.empty());
    EXPECT_FALSE(KvNative::SkinExists(body.skinID()));
    // Nothing is left to hear the steps.
    Steps(2);
    // Disabling after the failed creation must not release anything a second time.
    body.setEnabled(false);
    EXPECT_TRUE(KvNative::sm_sharedTrusses.empty());
}

// Bodies sharing a truss, a mesh and a matter, taken down in every order.
class KvSoftBodyTeardown : public SoftScene, public testing::WithParamInterface<int> {};

// The two boxes share their truss, matter and mesh, so whichever goes first must leave them usable
// for the other, and the last must free them.
TEST_P(KvSoftBodyTeardown, EveryOrderReleasesEverything) {
    StepSettings();
    KvStaticBody& ground = Ground();
    auto matter = std::make_shared<KvMatter>();
    auto mesh = CubeMesh(true);
    std::vector<KvSoftBody*> boxes;
    for (int i = 0; i < 2; ++i)
        boxes.push_back(&MakeSoftBody("Box" + std::to_string(i), {i * 3.0f, 1.0f, 0.0f}, [&](KvSoftBody& _b) {
            _b.Setup(BoxTruss(), {matter}, true, 0.01f, true, false, 0.0f, 1.0f, false, 1.0f, true, 0.2f, 2.0f);
            _b.gameObject().AddComponent<Platform::MeshFilter>().setSharedMesh(mesh);
        }));
    Steps(3);
    // Two bodies but one entry: sharing goes by the mesh object, which both filters hold.
    ASSERT_EQ(KvNative::sm_sharedMeshes.size(), 1u);
    std::vector<Platform::Component*> order{boxes[0], boxes[1], &ground};
    std::vector<int> permutation{0, 1, 2};
    // The parameter counts how many permutations to advance from 0, 1, 2. For 3 the sequence
    // passes 0 2 1 and 1 0 2 and ends at 1 2 0: second box, ground, first box.
    for (int i = 0; i < GetParam(); ++i) std::next_permutation(permutation.begin(), permutation.end());
    Platform::LogCapture log;
    for (int index : permutation)
        Platform::Object::DestroyImmediate(&order[static_cast<std::size_t>(index)]->gameObject());
    // With both boxes and the ground gone, the world must have gone too.
    EXPECT_FALSE(KvWorld::created());
    EXPECT_TRUE(KvNative::sm_sharedTrusses.empty());
    EXPECT_TRUE(KvNative::sm_sharedMeshes.empty());
    EXPECT_TRUE(KvNative::sm_sharedMatters.empty());
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty log.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

// Range leaves out its end, giving 0 to 5: the 3! = 6 orders of three objects.
INSTANTIATE_TEST_SUITE_P(Orders, KvSoftBodyTeardown, testing::Range(0, 6));

// A mod part whose truss file is missing reaches its creation without a truss.
TEST_F(KvSoftBodyMendTest, ABodySetUpWithoutATrussStaysInertWithOneWarning) {
    StepSettings();
    Ground();
    Platform::LogCapture log;
    KvSoftBody& body = MakeSoftBody("NoTruss", {0.0f, 2.0f, 0.0f}, [](KvSoftBody& _b) {
        _b.Setup(nullptr, {}, true, 0.01f, true, false, 0.0f, 1.0f, false, 1.0f, true, 0.2f, 2.0f);
        _b.gameObject().AddComponent<Platform::MeshFilter>().setSharedMesh(CubeMesh(true));
    });
    KvSoftBody& box = MakeSoftBox("Box", {3.0f, 2.0f, 0.0f});
    Steps(60);
    // The body counts as created although it has no nodes, so callers must expect empty views on a
    // valid body.
    ASSERT_TRUE(body.isValid());
    EXPECT_EQ(body.nodeCount(), 0);
    EXPECT_EQ(body.nodePosition().Count(), 0);
    EXPECT_EQ(body.transform().position().y, 2.0f);
    // The rest of the scene goes on.
    EXPECT_NEAR(LowestY(box), 0.0f, 0.05f);
    // One line after 60 steps: the warning comes at creation and is not repeated as the world
    // advances.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, Platform::LogLevel::Warning);
    EXPECT_EQ(log.lines()[0].text, "LATTIX: Soft body 'NoTruss' has no truss; it stays inert.");
}
