/*
 * Checks how overlapping objects become contacts, and how those contacts are then ordered and
 * grouped for solving. The fixture prepares one soft triangle shape and one static mesh triangle
 * shape; tests place objects that share them, and Contacts() reruns the pairing and returns the
 * live pairs. The last two tests skip that pass and fill the contact list or the solve order by
 * hand, so that slot order and counts are known beforehand.
 */
#include <vector>

#include "../instances/TrussFixture.h"
#include "engine/contacts/KvContact.h"
#include "engine/contacts/KvContactPairing.h"
#include "engine/instances/KvJointInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/records/KvJoint.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvShape.h"

using namespace LattixTest;

namespace {

class PairingTest : public TrussTest {
protected:
    KvShape* softShape = nullptr;
    KvShape* groundShape = nullptr;

    // Both triangles lie in the plane z = 0 and the mesh one spans x from -5 to 5, so objects
    // placed near the origin overlap without having to move. Layer pair (0, 0) must be switched
    // on, because objects outside a group are filtered by the world layers.
    void SetUp() override {
        TrussTest::SetUp();
        Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        Faces({0, 1, 2});
        softShape = Record(KvGlobals::Get()->shapes);
        softShape->Bind(KvShapeTruss, truss->ID);
        KvMesh* mesh = Record(KvGlobals::Get()->meshes);
        mesh->AllocateVertices(3);
        const Vec3 p[3] = {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}};
        const Vec3 n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        mesh->SetVertices(p, n, nullptr, 0, 3);
        mesh->AllocateFaces(1);
        const uint32_t tri[3] = {0, 1, 2}, matter = 0;
        mesh->SetFaces(tri, &matter, 0, 1);
        groundShape = Record(KvGlobals::Get()->shapes);
        groundShape->Bind(KvShapeMesh, mesh->ID);
        world->layers.Set(0, 0, true);
    }

    void TearDown() override {
        // A contact can own a record stream, so each live one is disposed while the world can
        // still be walked, ahead of the base teardown. Free slots are skipped.
        for (int32_t i = 0; i < world->contacts.Count(); ++i) {
            if (world->contacts.IsLiveSlot(i)) world->contacts.Items[i].Dispose();
        }
        TrussTest::TearDown();
    }

    // With _active false the object is attached but neither enabled nor activated; the caller has
    // to enable it to get a sleeper.
    uint32_t Soft(float _x = 0, bool _active = true) {
        const uint32_t o = KvWorldOps::CreateObject(world, At(_x, 0, 0));
        KvWorldOps::AttachShape(world, o, softShape);
        if (_active) KvWorldOps::Activate(world, o);
        return o;
    }

    uint32_t Ground(float _x = 0) {
        const uint32_t o = KvWorldOps::CreateObject(world, At(_x, 0, 0));
        KvWorldOps::AttachShape(world, o, groundShape);
        KvWorldOps::Enable(world, o);
        return o;
    }

    struct Pair {
        uint32_t a, b;
        bool operator==(const Pair&) const = default;
    };

    // Every call runs the pairing again, so a test can change the world between two calls and
    // compare. Pairs come out in slot order.
    std::vector<Pair> Contacts() {
        KvContactPairing::ContactsBegin(world);
        std::vector<Pair> pairs;
        for (int32_t i = 0; i < world->contacts.Count(); ++i) {
            if (world->contacts.IsLiveSlot(i)) pairs.push_back({world->contacts.Items[i].objectA, world->contacts.Items[i].objectB});
        }
        return pairs;
    }
};

} // namespace

TEST_F(PairingTest, ASoftBodyIsAlwaysA) {
    const uint32_t ground = Ground();
    const uint32_t soft = Soft();
    EXPECT_EQ(Contacts(), (std::vector<Pair>{{soft, ground}}));
    // The contact is in both objects' lists.
    EXPECT_NE(world->objects.Get(soft).contactID, KvNone);
    EXPECT_EQ(world->objects.Get(ground).contactID, world->objects.Get(soft).contactID);
    // Two static shapes overlapping each other, away from the soft body: nothing.
    Ground(100);
    // These two cover x from 95 to 105, far from the soft triangle at 0 to 1, so the count stays
    // at the one earlier contact.
    Ground(100);
    EXPECT_EQ(Contacts().size(), 1u);
}

TEST_F(PairingTest, TwoSoftBodiesPairBySmallerHandle) {
    const uint32_t first = Soft(0);
    const uint32_t second = Soft(0.5f);
    // The order of handles is not taken to follow the order of creation, so the expected pair is
    // sorted here.
    const uint32_t lo = first < second ? first : second, hi = first < second ? second : first;
    EXPECT_EQ(Contacts(), (std::vector<Pair>{{lo, hi}}));
}

TEST_F(PairingTest, SleepersGetNoContactUntilOneWakes) {
    const uint32_t a = Soft(0, false), b = Soft(0.5f, false);
    KvWorldOps::Enable(world, a);
    KvWorldOps::Enable(world, b);
    EXPECT_TRUE(Contacts().empty());
    // Only b wakes while a stays asleep: one active object is enough for the pair.
    KvWorldOps::Activate(world, b);
    EXPECT_EQ(Contacts().size(), 1u);
}

TEST_F(PairingTest, GroupsDecideOverWorldLayers) {
    const uint32_t a = Soft(0), b = Soft(0.5f);
    const uint32_t g = KvWorldOps::CreateGroup(world);
    world->objects.Get(a).groupID = g;
    world->objects.Get(b).groupID = g;
    world->objects.Get(a).groupLayer = 1;
    world->objects.Get(b).groupLayer = 2;
    EXPECT_TRUE(Contacts().empty()); // the group has no (1, 2) pair
    // The pair is set as (2, 1) while the objects carry layers 1 and 2, so the lookup must not
    // depend on the order.
    world->groups.Get(g).Set(2, 1, true);
    // This has two uses: the contact below can come from the group table alone, and after the
    // group is destroyed the fallback finds (0, 0) off. Left on, the last check would see a
    // contact again.
    world->layers.Set(0, 0, false);
    EXPECT_EQ(Contacts().size(), 1u); // world layers do not matter inside the group
    KvWorldOps::DestroyGroup(world, g);
    EXPECT_TRUE(Contacts().empty()); // a destroyed group falls back to the world layers
}

TEST_F(PairingTest, AJoinedPairDoesNotCollideUntilTheJointBreaks) {
    const uint32_t a = Soft(0), b = Soft(0.5f);
    KvJoint* joint = Record(KvGlobals::Get()->joints);
    joint->flags = 1;
    const uint32_t item = KvWorldOps::AttachJoint(world, b, a, joint);
    EXPECT_TRUE(Contacts().empty());
    // The bit is set on the instance, not on the shared joint record, so the break is simulated
    // without loading the joint.
    world->joints.Get(item).instance->flags |= 2u; // broken
    EXPECT_EQ(Contacts().size(), 1u);
}

TEST_F(PairingTest, StreamsAreRecycledAcrossRebuilds) {
    Ground();
    Soft();
    Contacts();
    for (int32_t i = 0; i < world->contacts.Count(); ++i) {
        if (!world->contacts.IsLiveSlot(i)) continue;
        // A record is needed to make the contact allocate its stream; otherwise there would be no
        // address to compare.
        world->contacts.Items[i].AddNX(KvKindNX, NXPoint{0, {0, 0, 1}, 0, 0, 0, {}});
    }
    uint8_t* block = nullptr;
    for (int32_t i = 0; i < world->contacts.Count(); ++i) {
        if (world->contacts.IsLiveSlot(i)) block = world->contacts.Items[i].data.Ptr;
    }
    ASSERT_NE(block, nullptr);
    Contacts();
    uint8_t* again = nullptr;
    for (int32_t i = 0; i < world->contacts.Count(); ++i) {
        if (world->contacts.IsLiveSlot(i)) {
            again = world->contacts.Items[i].data.Ptr;
            EXPECT_TRUE(world->contacts.Items[i].Empty());
        }
    }
    // The rebuilt contact must be empty yet sit on the same memory. The single buffer went to the
    // spare list and came out again, which is why that list ends at length 0.
    EXPECT_EQ(again, block);
    EXPECT_EQ(world->contactBuffers.Length, 0);
}

// Contacts in one batch may run on different workers, so they must not write to the same soft
// body. Here c1 takes a1, c2 also needs a1 and has to wait, and c3 shares just the static ground
// with c1 and moves forward, giving c1, c3, c2.
TEST_F(PairingTest, SolveOrderBatchesShareNoSoftBody) {
    // c1 (A1, static), c2 (A1, A2), c3 (A3, static), made in that slot order.
    const uint32_t ground = Ground();
    const uint32_t a1 = Soft(0), a2 = Soft(0.2f), a3 = Soft(20);
    auto add = [&](uint32_t _a, uint32_t _b) {
        // Adding contacts directly fixes their slot order, but each must also be registered, a
        // step the pairing pass is not there to do.
        const uint32_t id = world->contacts.Add(KvContact::Create(world, _a, _b));
        KvContactPairing::RegisterContact(world, id);
        return id;
    };
    const uint32_t c1 = add(a1, ground), c2 = add(a1, a2), c3 = add(a3, ground);
    KvContactPairing::SetWorkerCount(2);
    KvContactPairing::ScheduleContacts(world);
    // The worker count is not tied to a world, so it is put back to keep it from reaching later
    // tests.
    KvContactPairing::SetWorkerCount(0);
    ASSERT_EQ(world->contactOrder.Length, 3);
    EXPECT_EQ(world->contactOrder[0], c1);
    EXPECT_EQ(world->contactOrder[1], c3);
    EXPECT_EQ(world->contactOrder[2], c2);
}

TEST_F(PairingTest, IslandsOnlyForManyContactsInFourOrMoreGroups) {
    const uint32_t ground = Ground();
    std::vector<uint32_t> soft;
    for (int i = 0; i < 8; ++i) soft.push_back(Soft(float(i) * 10));
    // Contacts are dealt out in turn over eight soft bodies, so 400 of them give 50 for each body.
    // Clearing the order does not remove the contacts of an earlier fill; they stay in the world
    // but out of the order that the islands are built from.
    auto fill = [&](int _count) {
        world->contactOrder.Clear();
        for (int i = 0; i < _count; ++i) {
            const uint32_t id = world->contacts.Add(KvContact::Create(world, soft[size_t(i % 8)], ground));
            world->contactOrder.Add(id);
        }
    };
    // Both fills touch eight soft bodies, so the number of contacts alone decides: 399 gives no
    // islands, 400 does.
    fill(399);
    KvContactPairing::BuildContactIslands(world);
    EXPECT_EQ(world->contactIslands.Length, 0);
    fill(400);
    KvContactPairing::BuildContactIslands(world);
    // A static B joins no island: one island per soft body.
    ASSERT_EQ(world->contactIslands.Length, 8);
    EXPECT_EQ(world->contactIslandItems.Length, 400);
    int32_t total = 0;
    for (int32_t k = 0; k < world->contactIslands.Length; ++k) {
        const KvIsland island = world->contactIslands[k];
        total += island.count;
        for (int32_t j = 0; j < island.count; ++j) {
            // An island is a range of start and count in the item list. Every item in it must have
            // the same soft body as its first.
            EXPECT_EQ(world->contactIslandItems[island.start + j].p->objectA,
                      world->contactIslandItems[island.start].p->objectA);
        }
    }
    EXPECT_EQ(total, 400);
}
