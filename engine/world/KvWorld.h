#pragma once

#include <cstdint>

#include "engine/containers/KvArray.h"
#include "engine/containers/KvPool.h"
#include "engine/contacts/KvContact.h"
#include "engine/trees/KvAATree.h"
#include "engine/trees/KvAdjacency.h"
#include "engine/trees/KvBounds.h"
#include "platform/base/Mat4.h"
#include "platform/base/Vec3.h"
#include "platform/base/Vec4.h"

namespace Lattix {

struct KvTrussInstance;
struct KvRigidInstance;
struct KvShapeInstance;
struct KvSkinInstance;
struct KvJointInstance;
struct KvMotorInstance;

// One pose in a world with what it carries; every field a handle or an index,
// KvNone for none.
struct KvObject {
    uint32_t transformID; // in `transforms`
    uint32_t boundsID;    // in `bounds`
    uint32_t groupID;     // collision group, KvNone for none
    uint32_t trussID;     // items of the instance pools
    uint32_t rigidID;
    uint32_t shapeID;
    uint32_t sweepID;     // the object's leaf in the broad-phase tree (a node index)
    uint32_t skinID;
    uint32_t jointID;     // head of the joint chain, newest first
    uint32_t motorID;     // head of the motor chain, newest first
    uint32_t enabled;     // index in `enabled`
    uint32_t active;      // index in `active`
    uint32_t layer;       // world layer 0..31
    uint32_t groupLayer;  // layer in the group 0..7
    uint32_t contactID;   // head of the contact list
};

// Items of the instance pools own their instance.
struct KvTrussItem {
    KvTrussInstance* instance;
    uint32_t objectID;
};
struct KvRigidItem {
    KvRigidInstance* instance;
    uint32_t objectID;
};
struct KvShapeItem {
    KvShapeInstance* instance;
    uint32_t objectID;
};
struct KvSkinItem {
    KvSkinInstance* instance;
    uint32_t objectID;
};
struct KvJointItem {
    KvJointInstance* instance;
    uint32_t objectID;
    uint32_t nextID; // next joint of the same object
};
struct KvMotorItem {
    KvMotorInstance* instance;
    uint32_t objectID;
    uint32_t nextID; // next motor of the same object
};

// Step scratch elements.
struct KvIsland {
    int32_t start;
    int32_t count;
};
struct KvContactRef {
    KvContact* p;
};
struct KvTrussRef {
    KvTrussInstance* p;
};
struct KvJointMotorRef {
    KvJointInstance* joint; // exactly one of the two is set
    KvMotorInstance* motor;
};
// One island of a substep's solve: runs of its soft bodies (with their
// shapes), its joints and motors, and its contacts in the world's island
// lists, each in solve order; `links` weighs its work.
struct KvSolveIsland {
    KvIsland trusses;
    KvIsland items;
    KvIsland contacts;
    int32_t links;
};
struct KvIntegrateItem {
    KvTrussInstance* truss; // either may be null, not both
    KvShapeInstance* shape;
};
struct KvSkinChunk {
    KvSkinInstance* skin;
    int32_t start; // vertex range [start, end)
    int32_t end;
    Platform::Vec4 min; // box of the blended vertices
    Platform::Vec4 max;
};

// Laid out as the job system's deferred-length header.
struct KvDeferCount {
    void* unused;
    int32_t count;
    int32_t capacity;
};

// One independent simulation.
struct KvWorld {
    uint32_t ID;
    KvPool<KvObject> objects;
    KvPool<Platform::Mat4> transforms; // one pose per object
    KvPool<KvBounds> bounds;           // one box per object
    KvPool<KvTrussItem> trusses;
    KvPool<KvRigidItem> rigids;
    KvPool<KvShapeItem> shapes;
    KvPool<KvSkinItem> skins;
    KvPool<KvJointItem> joints;
    KvPool<KvMotorItem> motors;
    KvPool<KvAdjacency8> groups;
    KvArray<uint32_t> enabled; // unordered
    KvArray<uint32_t> active;  // unordered; the step walks it
    KvAATree tree;             // broad phase: a leaf per object with a shape
    float time;                // unspent or interpolated time, s
    float step;                // fixed step, s
    uint32_t substepPower;     // 2^p substeps per step
    uint32_t iterations;       // solver passes per substep
    KvPool<KvContact> contacts;
    Platform::Vec3 gravity; // m/s^2
    float pressure;         // ambient pressure, Pa
    KvAdjacency32 layers;   // which world-layer pairs collide
    KvArray<uint32_t> contactOrder;
    KvArray<KvArray<uint8_t>> contactBuffers; // emptied streams kept for reuse
    KvArray<KvSkinChunk> skinChunks;
    KvArray<uint32_t> islandParent;
    KvArray<int32_t> islandIndex;
    KvArray<KvIsland> contactIslands;
    KvArray<KvContactRef> contactIslandItems;
    KvArray<KvIsland> jointIslands;
    KvArray<KvJointMotorRef> jointIslandItems;
    KvArray<KvSolveIsland> solveIslands; // heaviest first
    KvArray<KvIntegrateItem> solveIslandTrusses; // each with its shape, or none
    KvArray<KvJointMotorRef> solveIslandItems;
    KvArray<KvContactRef> solveIslandContacts;
    int32_t islandsSolve; // 1 while this substep's passes run island by island
    KvArray<KvTrussRef> chainTrusses;
    KvArray<KvContactRef> chainContacts;
    KvArray<KvIntegrateItem> chainIntegrate;
    KvDeferCount chainCount;
    int32_t asyncInFlight; // an advance runs on worker threads
    int32_t asyncRender;   // rendering reads the snapshot
    uint32_t renderStamp;  // number of the last snapshot
    KvArray<uint32_t> renderActive;
    uint32_t substepStamp; // substeps begun, wrapping; what the link solve keeps lasts one

    Platform::Mat4& ObjectTransform(uint32_t _objectID) {
        return transforms.Get(objects.Get(_objectID).transformID);
    }
    KvBounds& ObjectBounds(uint32_t _objectID) { return bounds.Get(objects.Get(_objectID).boundsID); }
    // Rendering reads the snapshot rather than the live state.
    bool RendersSnapshot() const { return asyncRender != 0 && renderStamp != 0; }
};

} // namespace Lattix
