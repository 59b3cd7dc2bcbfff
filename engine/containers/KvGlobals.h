#pragma once

#include "engine/containers/KvPool.h"
#include "platform/base/Mat4.h"

namespace Lattix {

struct KvWorld;
struct KvTruss;
struct KvRigid;
struct KvSkin;
struct KvMatter;
struct KvShape;
struct KvJoint;
struct KvMotor;
struct KvMesh;
struct KvTerrain;
struct KvConvex;

// The process-wide registry of worlds and resource records. All zero at load;
// the first Get creates the pools in field order. Never disposed.
struct KvGlobals {
    KvPool<KvPtr<KvWorld>> worlds;
    KvPool<KvPtr<KvTruss>> trusses;
    KvPool<KvPtr<KvRigid>> rigids;
    KvPool<KvPtr<KvSkin>> skins;
    KvPool<KvPtr<KvMatter>> matters;
    KvPool<KvPtr<KvShape>> shapes;
    KvPool<KvPtr<KvJoint>> joints;
    KvPool<KvPtr<KvMotor>> motors;
    KvPool<KvPtr<KvMesh>> meshes;
    KvPool<KvPtr<KvTerrain>> terrains;
    KvPool<KvPtr<KvConvex>> convexes;
    KvPool<Platform::Mat4> trussLocals; // one local frame per soft-body instance
    bool initialized;

    static KvGlobals* Get();
};

} // namespace Lattix
