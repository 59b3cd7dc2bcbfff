/*
 * Tests the bookkeeping a world does for its objects: joint chains, contact lists, and the active
 * and enabled lists. The fixture makes one world and shares a truss and a joint record among its
 * objects, so use counts reveal attachments that were not given back. List entries and objects
 * refer to each other, which is why the tests recheck both directions after removals. Chains are
 * read by following ids through the world's own pools until an id no longer exists.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/containers/KvGlobals.h"
#include "engine/records/KvJoint.h"
#include "engine/records/KvRecordLife.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTruss.h"
#include "engine/world/KvWorldOps.h"

using namespace Lattix;

namespace {

Platform::Mat4 At(float _x, float _y, float _z) {
    // The translation sits in the fourth group, whose last component is 1; a new object's box
    // shows that 1 on w.
    return Platform::Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {_x, _y, _z, 1}};
}

// A world with a shared truss record, freed after each test.
class WorldOps : public ::testing::Test {
protected:
    KvWorld* w = nullptr;
    KvTruss* truss = nullptr;
    KvJoint* joint = nullptr;

    void SetUp() override {
        w = KvWorldOps::Create();
        truss = KvRecordCreate(KvGlobals::Get()->trusses);
        joint = KvRecordCreate(KvGlobals::Get()->joints);
    }
    void TearDown() override {
        // The world goes first because its objects hold uses of the truss. Only then must the
        // count be zero, and only then may the records be destroyed.
        KvWorldOps::Destroy(w);
        EXPECT_EQ(truss->life.users, 0u);
        KvRecordDestroy(KvGlobals::Get()->trusses, truss->ID);
        KvRecordDestroy(KvGlobals::Get()->joints, joint->ID);
    }

    // Makes an object that is able to move but is not yet active; tests call Activate where they
    // need it awake.
    uint32_t Soft(float _x = 0) {
        uint32_t o = KvWorldOps::CreateObject(w, At(_x, 0, 0));
        KvWorldOps::AttachTruss(w, o, truss);
        return o;
    }

    std::vector<uint32_t> JointChain(uint32_t _o) {
        std::vector<uint32_t> chain;
        for (uint32_t id = w->objects.Get(_o).jointID; w->joints.Exists(id); id = w->joints.Get(id).nextID) {
            chain.push_back(id);
        }
        return chain;
    }

    // Every list entry names an object whose index points back at it.
    void ExpectListsConsistent() {
        // When a removal moves another entry into the gap, that object's index must follow or this
        // fails. An object listed twice fails as well, since its one index cannot match two
        // positions.
        for (int32_t i = 0; i < w->active.Length; ++i) {
            ASSERT_TRUE(w->objects.Exists(w->active[i]));
            EXPECT_EQ(w->objects.Get(w->active[i]).active, uint32_t(i));
        }
        for (int32_t i = 0; i < w->enabled.Length; ++i) {
            ASSERT_TRUE(w->objects.Exists(w->enabled[i]));
            EXPECT_EQ(w->objects.Get(w->enabled[i]).enabled, uint32_t(i));
        }
    }
};

} // namespace

TEST_F(WorldOps, NewObjectIsAPointBoxAtItsTranslation) {
    uint32_t o = KvWorldOps::CreateObject(w, At(1, 2, 3));
    const KvBounds& b = w->ObjectBounds(o);
    EXPECT_EQ(b.min.x, 1.0f);
    EXPECT_EQ(b.max.z, 3.0f);
    EXPECT_EQ(b.min.w, 1.0f);
    EXPECT_EQ(b.max.w, 1.0f);
    EXPECT_FALSE(KvWorldOps::IsEnabled(w, o));
    EXPECT_FALSE(KvWorldOps::IsActive(w, o));
    EXPECT_EQ(w->tree.margin, 0.0f);
}

TEST_F(WorldOps, JointChainNewestFirstAndDetachInTheMiddle) {
    uint32_t o = Soft();
    uint32_t j1 = KvWorldOps::AttachJoint(w, o, KvNone, joint);
    uint32_t j2 = KvWorldOps::AttachJoint(w, o, KvNone, joint);
    uint32_t j3 = KvWorldOps::AttachJoint(w, o, KvNone, joint);
    EXPECT_EQ(JointChain(o), (std::vector<uint32_t>{j3, j2, j1}));
    KvWorldOps::DetachJoint(w, o, j2);
    EXPECT_EQ(JointChain(o), (std::vector<uint32_t>{j3, j1}));
    KvWorldOps::DetachJoint(w, o, j2); // no longer in the chain
    KvWorldOps::DetachJoint(w, o, 0x12340005u);
    EXPECT_EQ(JointChain(o), (std::vector<uint32_t>{j3, j1}));
    KvWorldOps::DetachJoint(w, o, j3);
    EXPECT_EQ(JointChain(o), (std::vector<uint32_t>{j1}));
    // Three attachments and two real detachments leave one use. The two calls with ids outside the
    // chain must not lower the count.
    EXPECT_EQ(joint->life.users, 1u);
}

TEST_F(WorldOps, DeactivatingLastOnlyAndMiddleKeepsListsConsistent) {
    std::vector<uint32_t> objects;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(Soft(float(i)));
        KvWorldOps::Activate(w, objects.back());
    }
    KvWorldOps::Deactivate(w, objects[4]); // the last
    ExpectListsConsistent();
    KvWorldOps::Deactivate(w, objects[1]); // from the middle
    ExpectListsConsistent();
    EXPECT_EQ(w->active.Length, 3);
    // Objects 0, 2 and 3 are active here. Disabling 0 takes it off both lists: enabled drops from
    // 5 to 4, and the two deactivations that follow are enough to empty the active list.
    KvWorldOps::Disable(w, objects[0]);
    ExpectListsConsistent();
    EXPECT_EQ(w->enabled.Length, 4);
    for (uint32_t o : {objects[2], objects[3]}) KvWorldOps::Deactivate(w, o);
    EXPECT_EQ(w->active.Length, 0);
    uint32_t only = Soft();
    KvWorldOps::Activate(w, only);
    KvWorldOps::Deactivate(w, only); // the only element
    EXPECT_EQ(w->active.Length, 0);
    ExpectListsConsistent();
}

TEST_F(WorldOps, DestroyedObjectsLeaveNoStaleHandles) {
    std::vector<uint32_t> objects;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(Soft(float(i)));
        KvWorldOps::Activate(w, objects.back());
    }
    KvWorldOps::DestroyObject(w, objects[1]);
    KvWorldOps::DestroyObject(w, objects[1]); // already gone: nothing
    EXPECT_EQ(w->enabled.Length, 3);
    EXPECT_EQ(w->active.Length, 3);
    ExpectListsConsistent();
    // Creating and destroying many objects does not grow the enabled list.
    for (int i = 0; i < 100; ++i) {
        uint32_t o = Soft();
        KvWorldOps::Activate(w, o);
        KvWorldOps::DestroyObject(w, o);
    }
    // Had destroyed objects stayed listed, the hundred rounds would have left 103 entries instead
    // of 3.
    EXPECT_EQ(w->enabled.Length, 3);
    ExpectListsConsistent();
}

TEST_F(WorldOps, JointsOfOthersSurviveTheirBaseAndChainsGoWithTheirObject) {
    uint32_t base = Soft();
    uint32_t o = Soft(1);
    KvWorldOps::AttachJoint(w, o, base, joint);
    KvWorldOps::AttachJoint(w, base, o, joint);
    // Each object owns one joint that names the other as its base. Destroying base removes the
    // joint it owns, while the one owned by o stays in its chain although its base is gone, so the
    // uses fall from 2 to 1.
    KvWorldOps::DestroyObject(w, base);
    EXPECT_EQ(JointChain(o).size(), 1u);
    EXPECT_EQ(joint->life.users, 1u);
}

TEST_F(WorldOps, WakePairActivatesOnlyASleeperThatCanMove) {
    uint32_t awake = Soft();
    KvWorldOps::Activate(w, awake);
    uint32_t sleeper = Soft(1);
    // The result reports whether an object was woken, so the same pair gives false once both are
    // active.
    EXPECT_TRUE(KvWorldOps::WakePair(w, awake, sleeper));
    EXPECT_TRUE(KvWorldOps::IsActive(w, sleeper));
    EXPECT_FALSE(KvWorldOps::WakePair(w, awake, sleeper)); // both active

    KvShape* shape = KvRecordCreate(KvGlobals::Get()->shapes);
    shape->Init();
    uint32_t ground = KvWorldOps::CreateObject(w, At(0, 0, 0));
    KvWorldOps::AttachShape(w, ground, shape);
    // The ground has a shape but no truss, so an active partner cannot wake it: it stays enabled
    // without becoming active.
    EXPECT_FALSE(KvWorldOps::WakePair(w, ground, awake));
    EXPECT_FALSE(KvWorldOps::IsActive(w, ground));
    EXPECT_TRUE(KvWorldOps::IsEnabled(w, ground));
    // The object still uses the shape, so it has to go before the shape's record does.
    KvWorldOps::DestroyObject(w, ground);
    KvRecordDestroy(KvGlobals::Get()->shapes, shape->ID);

    uint32_t a = Soft(), b = Soft();
    EXPECT_FALSE(KvWorldOps::WakePair(w, a, b)); // neither active
    EXPECT_FALSE(KvWorldOps::IsActive(w, a));
}

TEST_F(WorldOps, ContactListsLinkAtTheHeadAndUnlinkFromAnywhere) {
    uint32_t a = Soft(), b = Soft(1);
    auto add = [&]() {
        KvContact c{};
        c.world = w;
        c.objectA = a;
        c.objectB = b;
        uint32_t id = w->contacts.Add(c);
        // Link receives pointers to the link fields, so the contact has to be in the pool first
        // and the fields must be those of the stored copy, not of the local one.
        KvContact& stored = w->contacts.Get(id);
        // One contact sits in two lists at once, threaded through its A fields for one object and
        // its B fields for the other.
        KvWorldOps::Link(w, id, a, &stored.prevA, &stored.nextA);
        KvWorldOps::Link(w, id, b, &stored.prevB, &stored.nextB);
        return id;
    };
    uint32_t c1 = add(), c2 = add(), c3 = add();
    auto list = [&](uint32_t _o) {
        std::vector<uint32_t> ids;
        // A contact has two next links, so the walk has to pass the object whose list it is
        // following.
        for (uint32_t id = w->objects.Get(_o).contactID; w->contacts.Exists(id);
             id = KvWorldOps::NextOf(w->contacts.Get(id), _o)) {
            ids.push_back(id);
        }
        return ids;
    };
    EXPECT_EQ(list(a), (std::vector<uint32_t>{c3, c2, c1}));
    EXPECT_EQ(list(b), (std::vector<uint32_t>{c3, c2, c1}));
    KvContact& mid = w->contacts.Get(c2);
    KvWorldOps::Unlink(w, a, mid.prevA, mid.nextA);
    KvWorldOps::Unlink(w, b, mid.prevB, mid.nextB);
    EXPECT_EQ(list(a), (std::vector<uint32_t>{c3, c1}));
    KvContact& head = w->contacts.Get(c3);
    KvWorldOps::Unlink(w, a, head.prevA, head.nextA);
    EXPECT_EQ(list(a), (std::vector<uint32_t>{c1}));
    // c1 became the head of this list when c3 left it, so its previous link must have been
    // cleared. The other object's list was not touched and still starts with c3.
    EXPECT_EQ(KvWorldOps::PrevOf(w->contacts.Get(c1), a), KvNone);
    EXPECT_EQ(list(b), (std::vector<uint32_t>{c3, c1}));
}
