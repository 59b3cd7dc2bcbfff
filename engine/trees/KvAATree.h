#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/containers/KvHandle.h"
#include "engine/trees/KvBounds.h"

namespace Lattix {

// A dynamic bounding-box tree: fat leaf boxes, insertion by least volume growth,
// incremental refit and a top-down rebuild. Leaf ids stay stable for the life
// of a leaf; nodes live in two flat arrays with an intrusive free list.
struct KvAATree {
    struct Node {
        uint32_t child0; // first child, or the payload of a leaf
        uint32_t child1; // second child; KvNone marks a leaf
        uint32_t parent; // KvNone at the root; next free node while free
    };

    KvArray<Node> nodes;       // node records
    KvArray<KvBounds> volumes; // one box per node, same index
    uint32_t freeID;           // head of the free-node list, KvNone when empty
    uint32_t rootID;           // KvNone while the tree is empty
    float margin;              // every leaf box grows by this on all sides

    static KvAATree Create(float _margin);
    void Dispose();

    uint32_t Add(uint32_t _data, const KvBounds& _box);
    void Update(uint32_t _id, const KvBounds& _box);
    void UpdateVolume(uint32_t _id, const KvBounds& _box);
    void UpdateVolumes();
    void Remove(uint32_t _id);
    void Balance();

    bool IsLeaf(uint32_t _id) const { return nodes[_id].child1 == KvNone; }
    uint32_t Child0(uint32_t _id) const { return nodes[_id].child0; }
    uint32_t Child1(uint32_t _id) const { return nodes[_id].child1; }
    uint32_t Data(uint32_t _id) const { return nodes[_id].child0; }
    const KvBounds& Volume(uint32_t _id) const { return volumes[_id]; }

private:
    uint32_t AllocateNode();
    void FreeNode(uint32_t _id);
    void InsertLeaf(uint32_t _leaf);
    void RemoveLeaf(uint32_t _leaf);
    void Refit(uint32_t _id);
    KvBounds UpdateVolumesBelow(uint32_t _id);
    void CollectLeaves(uint32_t _id, KvArray<uint32_t>& _leaves);
    uint32_t Split(uint32_t* _leaves, int32_t _count, uint32_t _parent, KvArray<uint32_t>& _scratch);
};

} // namespace Lattix
