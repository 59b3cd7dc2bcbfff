/*
 * Drives an incremental bounding-volume tree through insertion, update, removal, refitting and
 * rebalancing. CheckedLeaves and Query both descend from the root with an explicit stack: one
 * verifies parent links and box nesting and gives back leaf ids, the other prunes by overlap and
 * gives back payloads. The small tests pin exact shapes and node ids, so they depend on the order
 * of insertion. The last test mixes random operations and compares both walks with a plain list of
 * live leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "engine/trees/KvAATree.h"

using namespace Lattix;

namespace {

KvBounds Box(float _x0, float _y0, float _z0, float _x1, float _y1, float _z1) {
    // Both w corners are 0, so a stored box's extent on w comes from the tree's margin alone.
    return KvBounds(_x0, _y0, _z0, 0, _x1, _y1, _z1, 0);
}

KvBounds UnitAt(float _x, float _y, float _z) { return Box(_x, _y, _z, _x + 1, _y + 1, _z + 1); }

bool Encloses(const KvBounds& _outer, const KvBounds& _inner) {
    return _outer.min.x <= _inner.min.x && _outer.min.y <= _inner.min.y && _outer.min.z <= _inner.min.z &&
           _outer.min.w <= _inner.min.w && _inner.max.x <= _outer.max.x && _inner.max.y <= _outer.max.y &&
           _inner.max.z <= _outer.max.z && _inner.max.w <= _outer.max.w;
}

// The tree is released by an explicit Dispose call, and doing that in the destructor covers a test
// that a failed ASSERT leaves early.
struct OwnedTree {
    KvAATree t;
    explicit OwnedTree(float _margin) : t(KvAATree::Create(_margin)) {}
    ~OwnedTree() { t.Dispose(); }
};

// Walks the tree checking links and boxes; returns the leaf ids reached.
std::set<uint32_t> CheckedLeaves(const KvAATree& _t) {
    std::set<uint32_t> leaves;
    if (_t.rootID == KvNone) return leaves;
    // The loop below compares parent links of children only, so the root's own link needs this
    // separate check.
    EXPECT_EQ(_t.nodes[_t.rootID].parent, KvNone);
    std::vector<uint32_t> stack{_t.rootID};
    while (!stack.empty()) {
        uint32_t id = stack.back();
        stack.pop_back();
        if (_t.IsLeaf(id)) {
            EXPECT_TRUE(leaves.insert(id).second) << "leaf reached twice";
            continue;
        }
        for (uint32_t child : {_t.Child0(id), _t.Child1(id)}) {
            EXPECT_EQ(_t.nodes[child].parent, id);
            // Encloses compares with <=, so a parent that fits its children exactly passes. It
            // includes w, unlike the overlap test in Query.
            EXPECT_TRUE(Encloses(_t.Volume(id), _t.Volume(child))) << "node " << id << " child " << child;
            stack.push_back(child);
        }
    }
    return leaves;
}

// Skipping a whole subtree is correct only while every parent box encloses its children. Hits are
// payloads gathered in a set, so two leaves with the same payload would count once.
std::set<uint32_t> Query(const KvAATree& _t, const KvBounds& _box) {
    std::set<uint32_t> hits;
    if (_t.rootID == KvNone) return hits;
    std::vector<uint32_t> stack{_t.rootID};
    while (!stack.empty()) {
        uint32_t id = stack.back();
        stack.pop_back();
        if (!KvBounds::Overlap(_t.Volume(id), _box)) continue;
        if (_t.IsLeaf(id)) {
            hits.insert(_t.Data(id));
        } else {
            stack.push_back(_t.Child0(id));
            stack.push_back(_t.Child1(id));
        }
    }
    return hits;
}

// Counts edges, not nodes: a lone leaf gives 0 and a full tree of eight leaves gives 3. The id
// must name a real node, so an empty tree's root cannot be passed.
int Depth(const KvAATree& _t, uint32_t _id) {
    if (_t.IsLeaf(_id)) return 0;
    return 1 + std::max(Depth(_t, _t.Child0(_id)), Depth(_t, _t.Child1(_id)));
}

} // namespace

TEST(KvAATree, FirstLeafIsTheRootAndSecondMakesOneInternalNode) {
    OwnedTree o(0.5f);
    EXPECT_EQ(o.t.rootID, KvNone);
    uint32_t a = o.t.Add(42, UnitAt(0, 0, 0));
    EXPECT_EQ(o.t.rootID, a);
    EXPECT_TRUE(o.t.IsLeaf(a));
    EXPECT_EQ(o.t.Data(a), 42u);
    EXPECT_EQ(o.t.Volume(a).min.x, -0.5f);
    EXPECT_EQ(o.t.Volume(a).max.w, 0.5f); // w grows by the margin too

    uint32_t b = o.t.Add(43, UnitAt(5, 0, 0));
    uint32_t root = o.t.rootID;
    ASSERT_FALSE(o.t.IsLeaf(root));
    EXPECT_EQ(o.t.Child0(root), a);
    EXPECT_EQ(o.t.Child1(root), b);
    EXPECT_EQ(o.t.Volume(root).min.x, -0.5f);
    // The second box covers 5 to 6 on x and is stored as 4.5 to 6.5. The root is the union of the
    // fattened boxes, hence -0.5 to 6.5.
    EXPECT_EQ(o.t.Volume(root).max.x, 6.5f);
    EXPECT_EQ(o.t.nodes.Length, 3);
}

TEST(KvAATree, InsertionDescendsByLeastGrowthWithTiesToChild1) {
    // A zero margin stores the boxes as given, which lets the growths below tie exactly: a box at
    // 5 stretches either leaf from length 1 to length 6 on x.
    OwnedTree o(0.0f);
    uint32_t a = o.t.Add(0, UnitAt(0, 0, 0));
    uint32_t b = o.t.Add(1, UnitAt(10, 0, 0));
    // Equidistant: the growths tie and the leaf pairs with child1 (b).
    uint32_t c = o.t.Add(2, UnitAt(5, 0, 0));
    uint32_t root = o.t.rootID;
    EXPECT_EQ(o.t.Child0(root), a);
    uint32_t inner = o.t.Child1(root);
    EXPECT_EQ(o.t.Child0(inner), b);
    EXPECT_EQ(o.t.Child1(inner), c);

    // Near a: the growth of child0 is smaller.
    uint32_t d = o.t.Add(3, UnitAt(1, 0, 0));
    // Joining a stretches 0..1 to 0..2 on x, while the other child would go from 5..11 to 1..11,
    // so d ends up beside a.
    uint32_t left = o.t.Child0(o.t.rootID);
    EXPECT_EQ(o.t.Child0(left), a);
    EXPECT_EQ(o.t.Child1(left), d);
    EXPECT_EQ(CheckedLeaves(o.t), (std::set<uint32_t>{a, b, c, d}));
}

TEST(KvAATree, UpdateWithinTheFatBoxKeepsTheTree) {
    OwnedTree o(0.25f);
    uint32_t a = o.t.Add(0, UnitAt(0, 0, 0));
    uint32_t b = o.t.Add(1, UnitAt(4, 0, 0));
    uint32_t root = o.t.rootID;
    // Exactly on the fat boundary: still inside.
    o.t.Update(a, Box(-0.25f, -0.25f, -0.25f, 1.25f, 1.25f, 1.25f));
    EXPECT_EQ(o.t.rootID, root);
    // A re-insertion would have fattened the new box once more, to -0.5, so this value shows that
    // the stored box was left alone.
    EXPECT_EQ(o.t.Volume(a).min.x, -0.25f);
    // Just past it: re-inserted with a new fat box, same leaf id.
    o.t.Update(a, Box(0, 0, 0, 1.5f, 1, 1));
    // The new upper corner 1.5 lies beyond the stored 1.25, so the leaf is fattened afresh: 1.5 +
    // 0.25 = 1.75.
    EXPECT_EQ(o.t.Volume(a).max.x, 1.75f);
    EXPECT_EQ(o.t.Data(a), 0u);
    EXPECT_EQ(CheckedLeaves(o.t), (std::set<uint32_t>{a, b}));
}

TEST(KvAATree, UpdateOfTheOnlyLeafKeepsItTheRoot) {
    OwnedTree o(0.0f);
    uint32_t a = o.t.Add(7, UnitAt(0, 0, 0));
    // With no margin this move leaves the stored box, so the leaf must be re-inserted although it
    // has no parent or sibling and the tree is briefly without other nodes.
    o.t.Update(a, UnitAt(9, 9, 9));
    EXPECT_EQ(o.t.rootID, a);
    EXPECT_EQ(o.t.nodes[a].parent, KvNone);
    EXPECT_EQ(o.t.Volume(a).min.x, 9.0f);
}

TEST(KvAATree, RemovingLeaves) {
    OwnedTree o(0.0f);
    uint32_t a = o.t.Add(0, UnitAt(0, 0, 0));
    o.t.Remove(a);
    EXPECT_EQ(o.t.rootID, KvNone);

    uint32_t b = o.t.Add(1, UnitAt(0, 0, 0));
    EXPECT_EQ(b, a); // the freed node is reused
    uint32_t c = o.t.Add(2, UnitAt(3, 0, 0));
    o.t.Remove(b);
    // With one of two leaves gone, their parent has no purpose: the sibling takes its place as
    // root and must lose its parent link.
    EXPECT_EQ(o.t.rootID, c);
    EXPECT_EQ(o.t.nodes[c].parent, KvNone);

    // The two freed nodes come back last-freed first: the leaf, then its parent.
    uint32_t inner = 2;
    uint32_t d = o.t.Add(3, UnitAt(6, 0, 0));
    EXPECT_EQ(d, b);
    EXPECT_EQ(o.t.rootID, inner);
    // The new leaf and the new parent both took freed nodes, so the array is no longer than before
    // the removal.
    EXPECT_EQ(o.t.nodes.Length, 3);
}

TEST(KvAATree, RemovalRefitsTheAncestors) {
    OwnedTree o(0.0f);
    uint32_t a = o.t.Add(0, UnitAt(0, 0, 0));
    uint32_t b = o.t.Add(1, UnitAt(10, 0, 0));
    uint32_t c = o.t.Add(2, UnitAt(20, 0, 0));
    o.t.Remove(c);
    // Before the removal the root reached 21 on x. Dropping c leaves b in its parent's place, and
    // the root has to shrink to 11 instead of keeping the old union.
    EXPECT_EQ(o.t.Volume(o.t.rootID).max.x, 11.0f);
    EXPECT_EQ(CheckedLeaves(o.t), (std::set<uint32_t>{a, b}));
}

TEST(KvAATree, UpdateVolumesRefitsAfterUpdateVolume) {
    OwnedTree o(0.0f);
    uint32_t a = o.t.Add(0, UnitAt(0, 0, 0));
    uint32_t b = o.t.Add(1, UnitAt(2, 0, 0));
    uint32_t c = o.t.Add(2, UnitAt(4, 0, 0));
    // This changes the leaf's box and leaves its ancestors as they were. Until UpdateVolumes runs,
    // the root ends at 5 while the leaf ends at 41, so a query from the root could miss it.
    o.t.UpdateVolume(c, UnitAt(40, 0, 0));
    EXPECT_EQ(o.t.Volume(o.t.rootID).max.x, 5.0f); // not yet refitted
    o.t.UpdateVolumes();
    EXPECT_EQ(o.t.Volume(o.t.rootID).max.x, 41.0f);
    EXPECT_EQ(CheckedLeaves(o.t), (std::set<uint32_t>{a, b, c}));
}

TEST(KvAATree, BalanceOfCoincidentCentresIsAChain) {
    OwnedTree o(0.0f);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 5; ++i) {
        float s = float(i + 1);
        // The boxes are nested from -1..1 to -5..5 and all centred on the origin, so no position
        // on any axis separates them.
        ids.push_back(o.t.Add(i, Box(-s, -s, -s, s, s, s)));
    }
    o.t.Balance();
    EXPECT_EQ(CheckedLeaves(o.t), std::set<uint32_t>(ids.begin(), ids.end()));
    // Every level sends exactly one leaf to the right.
    uint32_t at = o.t.rootID;
    int levels = 0;
    while (!o.t.IsLeaf(at)) {
        EXPECT_TRUE(o.t.IsLeaf(o.t.Child1(at)));
        at = o.t.Child0(at);
        ++levels;
    }
    // Peeling off one leaf per level takes four internal nodes for five leaves.
    EXPECT_EQ(levels, 4);
}

TEST(KvAATree, BalanceSplitsLeavesAlongXAtTheCentre) {
    OwnedTree o(0.0f);
    // Inserted in an order that makes the incremental tree lopsided.
    std::vector<uint32_t> ids;
    // The box centres run from 0.25 to 7.25. Box 3, centred at 3.25, falls before the split at
    // 3.75 and box 4, at 4.25, past it; halving 8, 4, 2 gives the depth of 3.
    for (float x : {0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f}) ids.push_back(o.t.Add(uint32_t(x), Box(x, 0, 0, x + 0.5f, 0.5f, 0.5f)));
    o.t.Balance();
    EXPECT_EQ(CheckedLeaves(o.t), std::set<uint32_t>(ids.begin(), ids.end()));
    EXPECT_EQ(Depth(o.t, o.t.rootID), 3);
    uint32_t root = o.t.rootID;
    EXPECT_EQ(o.t.Volume(root).min.x, 0.0f);
    EXPECT_EQ(o.t.Volume(root).max.x, 7.5f);
    // Centre 3.75: leaves at or past it go to child0.
    std::vector<uint32_t> stack{o.t.Child0(root)};
    std::set<uint32_t> ahead;
    while (!stack.empty()) {
        uint32_t id = stack.back();
        stack.pop_back();
        if (o.t.IsLeaf(id)) {
            ahead.insert(o.t.Data(id));
        } else {
            stack.push_back(o.t.Child0(id));
            stack.push_back(o.t.Child1(id));
        }
    }
    EXPECT_EQ(ahead, (std::set<uint32_t>{4, 5, 6, 7}));
}

TEST(KvAATree, RandomOperationsKeepTheTreeSoundAndQueriesExact) {
    OwnedTree o(0.1f);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> pos(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.1f, 4.0f);
    struct Live {
        uint32_t id;
        KvBounds box;
    };
    std::vector<Live> live;
    uint32_t nextData = 0;
    for (int step = 0; step < 3000; ++step) {
        int op = int(rng() % 10);
        // Of ten values, four add, two remove, three update and one rebalances. An empty list
        // forces an add, which also keeps the modulo by live.size() below from dividing by zero.
        if (op < 4 || live.empty()) {
            float x = pos(rng), y = pos(rng), z = pos(rng), s = size(rng);
            KvBounds box = Box(x, y, z, x + s, y + s, z + s);
            live.push_back({o.t.Add(nextData++, box), box});
        } else if (op < 6) {
            size_t k = rng() % live.size();
            o.t.Remove(live[k].id);
            live.erase(live.begin() + long(k));
        } else if (op < 9) {
            size_t k = rng() % live.size();
            // Shifts run from -0.5 to 0.49 against a margin of 0.1, so some updates stay inside
            // the stored box and others force a re-insertion.
            float d = (float(rng() % 100) - 50.0f) * 0.01f;
            KvBounds box = live[k].box;
            box.min.x += d;
            box.max.x += d;
            o.t.Update(live[k].id, box);
            // The tree may keep an older fat box, so the latest real box is recorded here for the
            // containment check further down.
            live[k].box = box;
        } else {
            o.t.Balance();
        }
        if (step % 100 == 0) {
            std::set<uint32_t> expectedIds;
            for (const Live& l : live) expectedIds.insert(l.id);
            // The ids were recorded at insertion, so equality also requires that updates and
            // rebalancing never renumber a leaf.
            ASSERT_EQ(CheckedLeaves(o.t), expectedIds);
            float x = pos(rng), y = pos(rng), z = pos(rng);
            KvBounds q = Box(x, y, z, x + 10, y + 10, z + 10);
            std::set<uint32_t> brute;
            for (const Live& l : live) {
                // The brute-force side tests the stored fat boxes, as Query does. Using the tight
                // boxes would miss leaves that the probe touches only through their margin.
                if (KvBounds::Overlap(o.t.Volume(l.id), q)) brute.insert(o.t.Data(l.id));
            }
            ASSERT_EQ(Query(o.t, q), brute);
            for (const Live& l : live) ASSERT_TRUE(KvBounds::Contains(o.t.Volume(l.id), l.box));
        }
    }
}
