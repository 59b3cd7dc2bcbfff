// The bodies of the numbered stages of a step (see KvStage); KvWorldOps walks
// them in the order of KvStageList.
#include "engine/world/KvStages.h"

#include "engine/contacts/KvContact.h"
#include "engine/contacts/KvContactPairing.h"
#include "engine/instances/KvJointInstance.h"
#include "engine/instances/KvMotorInstance.h"
#include "engine/instances/KvRigidInstance.h"
#include "engine/instances/KvShapeInstance.h"
#include "engine/instances/KvSkinInstance.h"
#include "engine/instances/KvTrussInstance.h"
#include "engine/world/KvJobs.h"
#include "engine/world/KvSimLists.h"
#include "engine/world/KvSolveIslands.h"
#include "engine/world/KvStage.h"
#include "engine/world/KvWorldOps.h"

namespace Lattix {

using Platform::Vec3;

namespace {

// Gives null when the object has no live soft body, so callers test the result instead of the
// handle.
KvTrussInstance* TrussOf(KvWorld* _w, const KvObject& _o) {
    return _w->trusses.Exists(_o.trussID) ? _w->trusses.Get(_o.trussID).instance : nullptr;
}

KvRigidInstance* RigidOf(KvWorld* _w, const KvObject& _o) {
    return _w->rigids.Exists(_o.rigidID) ? _w->rigids.Get(_o.rigidID).instance : nullptr;
}

// The length and the entries are read again on each turn, so a visitor must not add or remove
// active objects.
template <typename Visit>
void ForActive(KvWorld* _w, Visit&& _visit) {
    for (int32_t i = 0; i < _w->active.Length; ++i) _visit(_w->objects.Get(_w->active[i]));
}

// Collects pointers into the contact storage, skipping free slots. They hold only until contacts
// are next created or dropped, so the list has to be built after the contact rebuild.
int32_t ListLiveContacts(KvWorld* _w) {
    _w->chainContacts.Clear();
    for (int32_t i = 0; i < _w->contacts.Count(); ++i) {
        if (_w->contacts.IsLiveSlot(i)) _w->chainContacts.Add(KvContactRef{&_w->contacts.Items[i]});
    }
    return _w->chainContacts.Length;
}

// An object with both a soft body and a rigid instance backs up both, unlike gravity and
// integration, where the soft body takes precedence.
void Backup(KvWorld* _w) {
    ForActive(_w, [&](const KvObject& _o) {
        if (KvTrussInstance* t = TrussOf(_w, _o)) t->Backup();
        if (KvRigidInstance* r = RigidOf(_w, _o)) r->Backup();
    });
}

void RigidGravity(KvWorld* _w, const Vec3& _gravity, float _dT) {
    ForActive(_w, [&](const KvObject& _o) {
        KvRigidInstance* r = RigidOf(_w, _o);
        if (r && !TrussOf(_w, _o)) r->Gravity(_gravity, _dT);
    });
}

// Bodies are prepared before the joints and motors that act on them. A joint or motor counts as
// active by its own objectID alone; the state of its base is not asked.
void PrepareSolving(KvWorld* _w) {
    ForActive(_w, [&](const KvObject& _o) {
        if (KvTrussInstance* t = TrussOf(_w, _o)) t->Prepare();
        if (KvRigidInstance* r = RigidOf(_w, _o)) r->Prepare();
    });
    for (int32_t i = 0; i < _w->joints.Count(); ++i) {
        if (!_w->joints.IsLiveSlot(i)) continue;
        KvJointInstance* joint = _w->joints.Items[i].instance;
        if (KvWorldOps::IsActive(_w, joint->objectID)) joint->Prepare();
    }
    for (int32_t i = 0; i < _w->motors.Count(); ++i) {
        if (!_w->motors.IsLiveSlot(i)) continue;
        KvMotorInstance* motor = _w->motors.Items[i].instance;
        if (KvWorldOps::IsActive(_w, motor->objectID)) motor->Prepare();
    }
}

// Joint wear for the substep, then rigid integration.
void PreIntegrate(KvWorld* _w, float _dT) {
    // Wear is closed once per substep, after all solver passes, and before anything in this stage
    // integrates.
    for (int32_t i = 0; i < _w->joints.Count(); ++i) {
        if (!_w->joints.IsLiveSlot(i)) continue;
        KvJointInstance* joint = _w->joints.Items[i].instance;
        if (KvWorldOps::IsActive(_w, joint->objectID)) joint->Solved(_dT);
    }
    // Motors close their substep too, so a motor woken mid-step starts clean.
    for (int32_t i = 0; i < _w->motors.Count(); ++i) {
        if (!_w->motors.IsLiveSlot(i)) continue;
        KvMotorInstance* motor = _w->motors.Items[i].instance;
        if (KvWorldOps::IsActive(_w, motor->objectID)) motor->Solved();
    }
    ForActive(_w, [&](const KvObject& _o) {
        KvRigidInstance* r = RigidOf(_w, _o);
        if (r && !TrussOf(_w, _o)) r->Integrate(_dT);
    });
}

// Puts rested bodies to sleep first, then wakes those that a contact or an unbroken joint ties to
// a body still awake. The second part can undo the first within the same call.
void SleepAndWake(KvWorld* _w) {
    // Going from the end keeps the entries still to be visited in place if Deactivate takes the
    // current one out of the list.
    for (int32_t i = _w->active.Length - 1; i >= 0; --i) {
        const uint32_t id = _w->active[i];
        const KvObject& o = _w->objects.Get(id);
        float sleepTime, currTime;
        if (KvTrussInstance* t = TrussOf(_w, o)) {
            sleepTime = t->sleepTime;
            currTime = t->currTime;
        } else if (KvRigidInstance* r = RigidOf(_w, o)) {
            sleepTime = r->sleepTime;
            currTime = r->currTime;
        } else {
            continue;
        }
        // Equality counts as rested: with a sleepTime of 2, a currTime of 2 sleeps and 1.9 does
        // not.
        if (sleepTime <= currTime) KvWorldOps::Deactivate(_w, id);
    }
    // Repeats until a full pass wakes nothing, because waking travels along chains. If A touches B
    // and B touches C, with only A awake and the B-C contact stored first, the first pass wakes B
    // and the second wakes C.
    for (bool woke = true; woke;) {
        woke = false;
        for (int32_t i = 0; i < _w->contacts.Count(); ++i) {
            if (!_w->contacts.IsLiveSlot(i)) continue;
            const KvContact& c = _w->contacts.Items[i];
            // WakePair stands on the left of the || so that it runs for every contact; the other
            // way round, the first success would skip the rest of the pass.
            woke = KvWorldOps::WakePair(_w, c.objectA, c.objectB) || woke;
        }
        for (int32_t i = 0; i < _w->joints.Count(); ++i) {
            if (!_w->joints.IsLiveSlot(i)) continue;
            const KvJointInstance* joint = _w->joints.Items[i].instance;
            if (joint->flags & KvJointInstance::Broken) continue;
            woke = KvWorldOps::WakePair(_w, joint->objectID, joint->baseID) || woke;
        }
    }
}

void InterpolateActive(KvWorld* _w, float _t) {
    ForActive(_w, [&](const KvObject& _o) {
        if (KvTrussInstance* t = TrussOf(_w, _o)) {
            t->InterpolateTransform(_t);
        } else if (KvRigidInstance* r = RigidOf(_w, _o)) {
            r->InterpolateTransform(_t);
        }
    });
}

// Copies what rendering needs, so that interpolation can later work from the copies and not from
// the live state. Every live instance is visited, asleep or not, and is told whether it is active.
void TakeSnapshot(KvWorld* _w) {
    // The stamp advances before the instances receive it, so copies from an earlier snapshot no
    // longer match.
    _w->renderStamp += 1;
    _w->renderActive.CopyFrom(_w->active);
    for (int32_t i = 0; i < _w->trusses.Count(); ++i) {
        if (!_w->trusses.IsLiveSlot(i)) continue;
        KvTrussInstance* t = _w->trusses.Items[i].instance;
        t->TakeSnapshot(KvWorldOps::IsActive(_w, t->objectID), _w->renderStamp);
    }
    for (int32_t i = 0; i < _w->rigids.Count(); ++i) {
        if (!_w->rigids.IsLiveSlot(i)) continue;
        KvRigidInstance* r = _w->rigids.Items[i].instance;
        r->TakeSnapshot(KvWorldOps::IsActive(_w, r->objectID), _w->renderStamp);
    }
}

// Works from the active list as it was at the snapshot, so an object may have been removed since;
// the Exists test skips it.
void InterpolateFromSnapshot(KvWorld* _w, float _t) {
    for (int32_t i = 0; i < _w->renderActive.Length; ++i) {
        const uint32_t id = _w->renderActive[i];
        if (!_w->objects.Exists(id)) continue;
        const KvObject& o = _w->objects.Get(id);
        KvTrussInstance* t = TrussOf(_w, o);
        KvRigidInstance* r = RigidOf(_w, o);
        // The stamp ties the render fields to the current snapshot. An instance with another stamp
        // is left alone, as its fields do not belong to this one.
        if (t && t->renderStamp == _w->renderStamp) {
            t->renderInterpolated = KvTrussInstance::InterpolateFrom(t->renderPrevious, t->renderTransform, _t);
        } else if (r && r->renderStamp == _w->renderStamp) {
            r->renderInterpolated = KvTrussInstance::Slerp(r->renderPrevRotation, r->renderRotation, _t,
                                                          r->renderPrevPosition, r->renderPosition);
        }
    }
}

KvSkinInstance* SkinOf(KvWorld* _w, const KvObject& _o) {
    return _w->skins.Exists(_o.skinID) ? _w->skins.Get(_o.skinID).instance : nullptr;
}

// Stage 10: bones at t and the chunks of every active skin on a soft body.
void SkinBones(KvWorld* _w, float _t) {
    // The chunk list is shared with stage 28 and the merge in stage 11, so it must start empty and
    // be filled before the merge.
    _w->skinChunks.Clear();
    ForActive(_w, [&](const KvObject& _o) {
        KvSkinInstance* skin = SkinOf(_w, _o);
        if (!skin) return;
        const int32_t vertices = skin->UpdateBones(_t);
        if (vertices > 0) KvSkinInstance::AppendChunks(_w->skinChunks, skin, vertices);
    });
}

// Stage 28: the same from the snapshot's copies, for stamped soft bodies only.
void SkinBonesFromSnapshot(KvWorld* _w, float _t) {
    _w->skinChunks.Clear();
    for (int32_t i = 0; i < _w->renderActive.Length; ++i) {
        const uint32_t id = _w->renderActive[i];
        if (!_w->objects.Exists(id)) continue;
        const KvObject& o = _w->objects.Get(id);
        KvSkinInstance* skin = SkinOf(_w, o);
        KvTrussInstance* t = TrussOf(_w, o);
        if (!skin || !t || t->renderStamp != _w->renderStamp) continue;
        // The pose comes from the render copies passed in, not from the soft body's current
        // transform. A count of zero adds no chunks.
        const int32_t vertices =
            skin->UpdateBonesFrom(*t, _t, t->renderTransform, t->renderPrevious, t->renderPosition, t->renderPPosition);
        if (vertices > 0) KvSkinInstance::AppendChunks(_w->skinChunks, skin, vertices);
    }
}

} // namespace

// Needs the contactOrder that stage 3 or 22 made in this substep. The contacts are solved one
// after another in that order.
void KvStages::SolveOrderedContacts(KvWorld* _w, float _dT) {
    for (int32_t i = 0; i < _w->contactOrder.Length; ++i) _w->contacts.Get(_w->contactOrder[i]).Solve(_dT);
}

// The meaning of _x depends on the stage: a time step in the simulation stages, the interpolation
// fraction in stages 8, 10, 27 and 28, and unused in others. Listing stages set chainCount on
// every path, since a count left from an earlier stage would start work over the wrong list. An
// unknown number does nothing.
void KvStages::Run(KvWorld* _w, int32_t _stage, float _x, const Vec3& _gravity) {
    switch (_stage) {
    case KvStageBackup: Backup(_w); break;
    case KvStageRigidGravity:
        ++_w->substepStamp;
        // Clears last substep's choice before any pass can read it; stage 29 decides anew.
        _w->islandsSolve = 0;
        RigidGravity(_w, _gravity, _x);
        break;
    case KvStageContactRebuild: KvContactPairing::ContactsBegin(_w); break;
    case KvStageSolveOrderIslands:
        // The islands are built from the contacts once their order is set, so these two calls must
        // not be swapped.
        KvContactPairing::ScheduleContacts(_w);
        KvContactPairing::BuildContactIslands(_w);
        break;
    case KvStagePrepare: PrepareSolving(_w); break;
    case KvStageJointsMotors:
        if (!_w->islandsSolve) KvContactPairing::JointsMotors(_w, _x);
        break;
    case KvStagePreIntegrate: PreIntegrate(_w, _x); break;
    case KvStageSleepWake: SleepAndWake(_w); break;
    case KvStageInterpolate: InterpolateActive(_w, _x); break;
    case KvStageSkinBones: SkinBones(_w, _x); break;
    case KvStageMergeSkinChunks: KvSkinInstance::MergeChunks(_w->skinChunks); break;
    case KvStageListGravity: {
        Run(_w, KvStageRigidGravity, _x, _gravity);
        const int32_t n = KvSimLists::ActiveTrusses(_w, _w->chainTrusses);
        // A short list is worked off here on the calling thread, and a count of 0 then tells the
        // work that follows to do nothing. Doing both would apply gravity and pressure twice.
        if (n < GravityJobThreshold) {
            for (int32_t i = 0; i < n; ++i) KvJobs::GravityPressure(_w->chainTrusses[i].p, _gravity, _x, _w->pressure);
            _w->chainCount.count = 0;
        } else {
            _w->chainCount.count = n;
        }
        break;
    }
    case KvStageListContacts: {
        Run(_w, KvStageContactRebuild, _x, _gravity);
        const int32_t n = ListLiveContacts(_w);
        // This line and the next fit together only for a ListJobThreshold of 2: with 3, a pair of
        // contacts would be computed by nobody, and with 1, a lone contact would be computed
        // twice.
        if (n == 1) _w->chainContacts[0].p->Compute(_x);
        _w->chainCount.count = n >= ListJobThreshold ? n : 0;
        break;
    }
    case KvStageSolveOrderPrepare:
        KvContactPairing::ScheduleContacts(_w);
        // This form solves contacts in plain order, so islands left by an inline substep are
        // dropped.
        _w->contactIslands.Clear();
        _w->contactIslandItems.Clear();
        PrepareSolving(_w);
        break;
    case KvStageListIslands:
        KvSolveIslands::Build(_w);
        _w->chainCount.count = _w->solveIslands.Length;
        break;
    case KvStageListLinks: {
        // The count still holds the number of islands from stage 29, so it must be zeroed here or
        // the links would be solved again.
        if (_w->islandsSolve) {
            _w->chainCount.count = 0;
            break;
        }
        // The list is built again in every pass, because a motor may wake a body during the
        // passes.
        const int32_t n = KvSimLists::ActiveTrusses(_w, _w->chainTrusses);
        if (n == 1) _w->chainTrusses[0].p->Solve(_x);
        _w->chainCount.count = n >= ListJobThreshold ? n : 0;
        break;
    }
    case KvStageJointsMotorsContacts:
        if (_w->islandsSolve) break;
        // A true result leaves the joints and motors grouped but unsolved, so they are solved here
        // in turn. Clearing the islands afterwards marks them as done. Contacts come last, as in
        // the island solve.
        if (KvContactPairing::JointsMotors(_w, _x)) {
            for (int32_t i = 0; i < _w->jointIslandItems.Length; ++i) {
                KvContactPairing::SolveJointMotor(_w->jointIslandItems[i], _x);
            }
            _w->jointIslands.Clear();
        }
        SolveOrderedContacts(_w, _x);
        break;
    case KvStageListIntegrate: {
        PreIntegrate(_w, _x);
        int32_t nodes = 0;
        // The island solve integrated the soft bodies already.
        const int32_t n = KvSimLists::ActiveIntegrateItems(
            _w, _w->chainIntegrate, nodes, _w->islandsSolve ? KvSimLists::Which::NotSoft : KvSimLists::Which::All);
        // Work goes to the jobs only if there are enough items and enough nodes. Items without a
        // soft body add no nodes, so after an island solve the sum is 0 and any positive node
        // threshold keeps the rest on this thread.
        if (n < ListJobThreshold || nodes < IntegrateNodeThreshold) {
            for (int32_t i = 0; i < n; ++i) KvJobs::IntegrateShape(_w->chainIntegrate[i], _x);
            _w->chainCount.count = 0;
        } else {
            _w->chainCount.count = n;
        }
        break;
    }
    case KvStageSnapshot: TakeSnapshot(_w); break;
    case KvStageInterpolateSnapshot: InterpolateFromSnapshot(_w, _x); break;
    case KvStageSkinBonesSnapshot: SkinBonesFromSnapshot(_w, _x); break;
    default: break;
    }
}

} // namespace Lattix
