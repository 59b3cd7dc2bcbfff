#pragma once

#include <cstdint>

namespace Lattix {

// The numbered stages of a step, as KvWorldOps::RunStage dispatches them. The
// listing stages (20, 21, 23, 25, 29) build one of the world's chain lists, do
// the work themselves below its threshold and otherwise leave the list's
// length in `chainCount` for the parallel work that follows them.
enum KvStage : int32_t {
    KvStageBackup = 0,                // previous pose of every active body
    KvStageRigidGravity = 1,          // rigid instances take no gravity; opens the substep
    KvStageContactRebuild = 2,        // refit, drop and recreate contacts
    KvStageSolveOrderIslands = 3,     // solve order, then contact islands
    KvStagePrepare = 4,               // prepare solving
    KvStageJointsMotors = 5,          // collect joints and motors, solve or group them
    KvStagePreIntegrate = 6,          // joint wear, rigid integration
    KvStageSleepWake = 7,             // sleep and wake
    KvStageInterpolate = 8,           // transforms at fraction t
    KvStageSkinBones = 10,            // skin bones at t and the skin chunks
    KvStageMergeSkinChunks = 11,      // the chunk boxes into their skins
    KvStageListGravity = 20,          // stage 1, then gravity and gas over the soft bodies
    KvStageListContacts = 21,         // stage 2, then contact computing over the live contacts
    KvStageSolveOrderPrepare = 22,    // solve order without islands, then stage 4
    KvStageListLinks = 23,            // the soft bodies for the link solve
    KvStageJointsMotorsContacts = 24, // joints, motors and contacts on one thread
    KvStageListIntegrate = 25,        // stage 6, then the integrate items
    KvStageSnapshot = 26,             // render snapshot
    KvStageInterpolateSnapshot = 27,  // transforms from the snapshot
    KvStageSkinBonesSnapshot = 28,    // skin bones from the snapshot
    KvStageListIslands = 29,          // the islands whose passes run back to back, or none
};

} // namespace Lattix
