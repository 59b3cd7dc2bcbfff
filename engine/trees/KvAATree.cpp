/*
 * Maintains a binary tree of boxes in two parallel arrays, where inner nodes enclose their two
 * children and leaves carry a payload and a widened box. Adding or moving a leaf pairs it with a
 * neighbour under a new inner node, and removing one puts its sibling in the parent's place; both
 * then refit the ancestors. Inner nodes are recycled through the free list, while a leaf keeps its
 * id until it is removed. Leaf boxes can also be overwritten in bulk and the inner boxes
 * recomputed in one pass, and the whole hierarchy can be rebuilt over the existing leaves.
 */
#include "engine/trees/KvAATree.h"

namespace Lattix {

namespace {

constexpr float FloatMax = 3.4028235e38f;

float CentreOn(const KvBounds& _box, int _axis) {
    // Indexing from x relies on the components of Vec4 lying one after another; _axis must be 0, 1
    // or 2.
    const float* lo = &_box.min.x;
    const float* hi = &_box.max.x;
    return (lo[_axis] + hi[_axis]) * 0.5f;
}

} // namespace

KvAATree KvAATree::Create(float _margin) {
    KvAATree tree{};
    tree.freeID = KvNone;
    tree.rootID = KvNone;
    tree.margin = _margin;
    return tree;
}

void KvAATree::Dispose() {
    nodes.Dispose();
    volumes.Dispose();
    freeID = KvNone;
    rootID = KvNone;
}

uint32_t KvAATree::AllocateNode() {
    // A recycled node still holds its old links and box, so the caller has to overwrite both.
    if (freeID != KvNone) {
        uint32_t id = freeID;
        freeID = nodes[id].parent;
        return id;
    }
    // Both arrays grow together, which keeps a node and its box at the same index.
    nodes.Add(Node{0, 0, 0});
    volumes.Add(KvBounds{0, 0, 0, 0, 0, 0, 0, 0});
    return uint32_t(nodes.Length - 1);
}

void KvAATree::FreeNode(uint32_t _id) {
    nodes[_id].parent = freeID;
    freeID = _id;
}

uint32_t KvAATree::Add(uint32_t _data, const KvBounds& _box) {
    uint32_t leaf = AllocateNode();
    nodes[leaf] = Node{_data, KvNone, KvNone};
    volumes[leaf] = KvBounds::Fatten(_box, margin);
    InsertLeaf(leaf);
    return leaf;
}

// Descends by least volume growth (ties and NaN growths go to child1 and
// child0 respectively), pairs the leaf with the one it lands on, and refits
// the path on the way back up.
void KvAATree::InsertLeaf(uint32_t _leaf) {
    // The first leaf becomes the root itself, with no inner node above it.
    if (rootID == KvNone) {
        rootID = _leaf;
        nodes[_leaf].parent = KvNone;
        return;
    }
    const KvBounds leafBox = volumes[_leaf];
    uint32_t at = rootID;
    while (!IsLeaf(at)) {
        uint32_t c0 = nodes[at].child0;
        uint32_t c1 = nodes[at].child1;
        float growth0 = KvBounds::VolumeOf(KvBounds::Enclose(volumes[c0], leafBox)) - KvBounds::VolumeOf(volumes[c0]);
        float growth1 = KvBounds::VolumeOf(KvBounds::Enclose(volumes[c1], leafBox)) - KvBounds::VolumeOf(volumes[c1]);
        at = growth1 <= growth0 ? c1 : c0;
    }
    uint32_t oldParent = nodes[at].parent;
    uint32_t inner = AllocateNode();
    nodes[inner] = Node{at, _leaf, oldParent};
    nodes[at].parent = inner;
    nodes[_leaf].parent = inner;
    volumes[inner] = KvBounds::Enclose(volumes[at], leafBox);
    if (oldParent == KvNone) {
        rootID = inner;
    } else {
        if (nodes[oldParent].child0 == at) {
            nodes[oldParent].child0 = inner;
        } else {
            nodes[oldParent].child1 = inner;
        }
        // The new inner node already has its box, so refitting starts one level above it.
        Refit(oldParent);
    }
}

void KvAATree::Refit(uint32_t _id) {
    for (uint32_t at = _id; at != KvNone; at = nodes[at].parent) {
        volumes[at] = KvBounds::Enclose(volumes[nodes[at].child0], volumes[nodes[at].child1]);
    }
}

void KvAATree::RemoveLeaf(uint32_t _leaf) {
    if (_leaf == rootID) {
        rootID = KvNone;
        return;
    }
    // Both ids are read before FreeNode, which reuses the parent field as its list link.
    uint32_t parent = nodes[_leaf].parent;
    uint32_t grand = nodes[parent].parent;
    uint32_t sibling = nodes[parent].child0 == _leaf ? nodes[parent].child1 : nodes[parent].child0;
    // Only the inner node is released. The leaf stays allocated, so Update can insert it again
    // under the same id, and Remove frees it separately.
    FreeNode(parent);
    nodes[sibling].parent = grand;
    if (grand == KvNone) {
        rootID = sibling;
        return;
    }
    if (nodes[grand].child0 == parent) {
        nodes[grand].child0 = sibling;
    } else {
        nodes[grand].child1 = sibling;
    }
    Refit(grand);
}

void KvAATree::Remove(uint32_t _id) {
    RemoveLeaf(_id);
    FreeNode(_id);
}

void KvAATree::Update(uint32_t _id, const KvBounds& _box) {
    // The new box is compared unwidened with the stored wide one, so small moves cost nothing.
    // With a margin of 0.1, a box from 0 to 1 is stored as -0.1 to 1.1: a shift of 0.05 still
    // fits, a shift of 0.2 reaches 1.2 and reinserts the leaf.
    if (KvBounds::Contains(volumes[_id], _box)) return;
    RemoveLeaf(_id);
    volumes[_id] = KvBounds::Fatten(_box, margin);
    InsertLeaf(_id);
}

// Ancestors are not refitted here, so their boxes are stale until UpdateVolumes runs; call it once
// after a batch of these.
void KvAATree::UpdateVolume(uint32_t _id, const KvBounds& _box) { volumes[_id] = KvBounds::Fatten(_box, margin); }

void KvAATree::UpdateVolumes() {
    if (rootID != KvNone) UpdateVolumesBelow(rootID);
}

KvBounds KvAATree::UpdateVolumesBelow(uint32_t _id) {
    if (IsLeaf(_id)) return volumes[_id];
    // Children are finished before their parent, so one pass from the root corrects every inner
    // box while the shape of the tree stays the same.
    KvBounds box0 = UpdateVolumesBelow(nodes[_id].child0);
    KvBounds box1 = UpdateVolumesBelow(nodes[_id].child1);
    volumes[_id] = KvBounds::Enclose(box0, box1);
    return volumes[_id];
}

void KvAATree::CollectLeaves(uint32_t _id, KvArray<uint32_t>& _leaves) {
    if (IsLeaf(_id)) {
        _leaves.Add(_id);
        return;
    }
    CollectLeaves(nodes[_id].child0, _leaves);
    CollectLeaves(nodes[_id].child1, _leaves);
    // Freed only after both children have been visited; the leaves themselves are kept.
    FreeNode(_id);
}

void KvAATree::Balance() {
    if (rootID == KvNone) return;
    KvArray<uint32_t> leaves{};
    CollectLeaves(rootID, leaves);
    KvArray<uint32_t> scratch{};
    scratch.Resize(leaves.Length);
    // A tree of n leaves has n - 1 inner nodes, and Split needs just as many, so the rebuild draws
    // them all from the free list.
    rootID = Split(leaves.Ptr, leaves.Length, KvNone, scratch);
    scratch.Dispose();
    leaves.Dispose();
}

// Splits at the centre of the leaves' common box on the axis that balances the
// two sides best (earlier axis on ties). Both sides keep the leaves' order.
uint32_t KvAATree::Split(uint32_t* _leaves, int32_t _count, uint32_t _parent, KvArray<uint32_t>& _scratch) {
    if (_count == 1) {
        nodes[_leaves[0]].parent = _parent;
        return _leaves[0];
    }
    // The inverted start box gives way to the first leaf's box on each axis.
    KvBounds all{FloatMax, FloatMax, FloatMax, FloatMax, -FloatMax, -FloatMax, -FloatMax, -FloatMax};
    for (int32_t i = 0; i < _count; ++i) all = KvBounds::Enclose(all, volumes[_leaves[i]]);

    int bestAxis = -1;
    int32_t best = _count;
    int32_t bestLeft = _count;
    for (int axis = 0; axis < 3; ++axis) {
        const float centre = CentreOn(all, axis);
        int32_t ahead = 0;
        for (int32_t i = 0; i < _count; ++i) {
            if (CentreOn(volumes[_leaves[i]], axis) >= centre) ++ahead;
        }
        int32_t behind = _count - ahead;
        int32_t difference = ahead > behind ? ahead - behind : behind - ahead;
        // Starting at _count, this test accepts only an axis that leaves something on both sides.
        // Point boxes at 0, 1, 2, 3 and 10 have their centre at 5, so ahead is 1, behind is 4 and
        // the difference is 3.
        if (difference < best) {
            best = difference;
            bestAxis = axis;
            bestLeft = ahead;
        }
    }

    if (bestAxis >= 0) {
        // Stable partition: leaves at or past the centre first, then the rest.
        const float centre = CentreOn(all, bestAxis);
        uint32_t* out = _scratch.Ptr;
        int32_t front = 0;
        int32_t back = bestLeft;
        for (int32_t i = 0; i < _count; ++i) {
            if (CentreOn(volumes[_leaves[i]], bestAxis) >= centre) {
                out[front++] = _leaves[i];
            } else {
                out[back++] = _leaves[i];
            }
        }
        // The order is copied back before recursing, which lets all levels share one scratch
        // array.
        for (int32_t i = 0; i < _count; ++i) _leaves[i] = out[i];
    }

    int32_t leftCount = bestLeft;
    if (leftCount == 0) {
        // The last leaf of the right side moves to the left.
        uint32_t last = _leaves[_count - 1];
        for (int32_t i = _count - 1; i > 0; --i) _leaves[i] = _leaves[i - 1];
        _leaves[0] = last;
        leftCount = 1;
    } else if (leftCount == _count) {
        // Reached when no axis separates the leaves, for example when their centres coincide. Four
        // such leaves split into 3 and 1, so the recursion still shrinks.
        leftCount = _count - 1; // the last leaf of the left side moves to the right
    }

    uint32_t node = AllocateNode();
    volumes[node] = all;
    nodes[node].parent = _parent;
    uint32_t left = Split(_leaves, leftCount, node, _scratch);
    uint32_t right = Split(_leaves + leftCount, _count - leftCount, node, _scratch);
    nodes[node].child0 = left;
    nodes[node].child1 = right;
    return node;
}

} // namespace Lattix
