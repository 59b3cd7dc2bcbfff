// One fixed step of a world as numbered stages, inline on the calling thread
// (heavy loops spread over workers above their thresholds) or as one chain of
// jobs on the workers; the accumulating driver; interpolation of the live
// state and of the render snapshot.
#include <cstdint>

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
#include "engine/world/KvWorldOps.h"

namespace Lattix {

using Platform::JobHandle;
using Platform::Vec3;

namespace {

// Counts active trusses. 47 are handled on the calling thread or inside the stage job, and 48 go
// out as a parallel-for. The inline and chained paths share the limit.
constexpr int32_t GravityJobThreshold = 48;
// Compared with the node total over all listed items. Reaching it is not enough, since at least
// two items are also needed for there to be anything to split.
constexpr int32_t IntegrateNodeThreshold = 1200;

// An ID that names no live truss gives null, which callers read as "this object has no soft body".
KvTrussInstance* TrussOf(KvWorld* _w, const KvObject& _o) {
    return _w->trusses.Exists(_o.trussID) ? _w->trusses.Get(_o.trussID).instance : nullptr;
}

KvRigidInstance* RigidOf(KvWorld* _w, const KvObject& _o) {
    return _w->rigids.Exists(_o.rigidID) ? _w->rigids.Get(_o.rigidID).instance : nullptr;
}

// The length is read again on every pass and the index only climbs, so a visitor must not remove
// entries from the active list or it would skip some. SleepAndWake, which deactivates as it goes,
// has its own loop for that reason.
template <typename Visit>
void ForActive(KvWorld* _w, Visit&& _visit) {
    for (int32_t i = 0; i < _w->active.Length; ++i) _visit(_w->objects.Get(_w->active[i]));
}

// Collects pointers straight into the contact pool's slots, so the list holds only as long as the
// pool neither moves nor frees them. It is rebuilt after each ContactsBegin, and the returned
// count decides between inline and parallel work.
int32_t ListLiveContacts(KvWorld* _w) {
    _w->chainContacts.Clear();
    for (int32_t i = 0; i < _w->contacts.Count(); ++i) {
        if (_w->contacts.IsLiveSlot(i)) _w->chainContacts.Add(KvContactRef{&_w->contacts.Items[i]});
    }
    return _w->chainContacts.Length;
}

// Runs once per fixed step, before its first substep, so what the instances save here is the state
// at the start of the whole step rather than of a substep.
void Backup(KvWorld* _w) {
    ForActive(_w, [&](const KvObject& _o) {
        if (KvTrussInstance* t = TrussOf(_w, _o)) t->Backup();
        if (KvRigidInstance* r = RigidOf(_w, _o)) r->Backup();
    });
}

void RigidGravity(KvWorld* _w, const Vec3& _gravity, float _dT) {
    ForActive(_w, [&](const KvObject& _o) {
        KvRigidInstance* r = RigidOf(_w, _o);
        // A rigid on an object that also has a truss is skipped here and again in PreIntegrate.
        // Both places must keep the same test, or such a rigid would get one half of the motion
        // without the other.
        if (r && !TrussOf(_w, _o)) r->Gravity(_gravity, _dT);
    });
}

// Runs once per substep, after the contacts are computed and before the first solver iteration.
// Joints and motors are gated by their own object alone, so one whose base is active but whose
// object sleeps is not prepared.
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

void SleepAndWake(KvWorld* _w) {
    // Goes from the end because Deactivate takes the current entry out of this list, and the lower
    // entries still to be visited must keep their places.
    for (int32_t i = _w->active.Length - 1; i >= 0; --i) {
        const uint32_t id = _w->active[i];
        const KvObject& o = _w->objects.Get(id);
        float sleepTime, currTime;
        // The truss has the say when an object has both kinds of body. An object with neither has
        // no sleep clock and stays active in this loop.
        if (KvTrussInstance* t = TrussOf(_w, o)) {
            sleepTime = t->sleepTime;
            currTime = t->currTime;
        } else if (KvRigidInstance* r = RigidOf(_w, o)) {
            sleepTime = r->sleepTime;
            currTime = r->currTime;
        } else {
            continue;
        }
        // sleepTime is a point on the instance's own clock, not a duration: with sleepTime 2.0 the
        // object stays active at currTime 1.9 and is deactivated at 2.0.
        if (sleepTime <= currTime) KvWorldOps::Deactivate(_w, id);
    }
    // Repeats until a full pass wakes nothing, because waking spreads along chains. If A is active
    // and the slots hold B-C before A-B, the first pass wakes B, the second wakes C and the third
    // ends the loop. A body put to sleep above is therefore woken again at once if it still
    // touches an active one.
    for (bool woke = true; woke;) {
        woke = false;
        for (int32_t i = 0; i < _w->contacts.Count(); ++i) {
            if (!_w->contacts.IsLiveSlot(i)) continue;
            const KvContact& c = _w->contacts.Items[i];
            // WakePair stands on the left of the || so that it is called for every contact. With
            // the operands swapped, the first success would short-circuit the rest of the pass.
            woke = KvWorldOps::WakePair(_w, c.objectA, c.objectB) || woke;
        }
        for (int32_t i = 0; i < _w->joints.Count(); ++i) {
            if (!_w->joints.IsLiveSlot(i)) continue;
            const KvJointInstance* joint = _w->joints.Items[i].instance;
            if (joint->flags & 2u) continue; // broken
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

void TakeSnapshot(KvWorld* _w) {
    // The new stamp marks the instances copied by this snapshot. Readers compare it with the
    // instance's own stamp, so copies left from an earlier snapshot are not mixed in.
    _w->renderStamp += 1;
    _w->renderActive.CopyFrom(_w->active);
    for (int32_t i = 0; i < _w->trusses.Count(); ++i) {
        if (!_w->trusses.IsLiveSlot(i)) continue;
        KvTrussInstance* t = _w->trusses.Items[i].instance;
        if (KvWorldOps::IsActive(_w, t->objectID)) {
            t->renderStamp = _w->renderStamp;
            t->renderTransform = t->GetTransform();
            t->renderPrevious = t->previous;
            t->renderPosition.CopyFrom(t->position);
            t->renderPPosition.CopyFrom(t->pposition);
            t->renderLinear = t->linear;
            t->renderAngular = t->angular;
        } else {
            // A sleeping body is not stamped and gets no interpolation from the snapshot, so its
            // last live interpolated transform is carried over as it is.
            t->renderInterpolated = t->interpolated;
        }
    }
    for (int32_t i = 0; i < _w->rigids.Count(); ++i) {
        if (!_w->rigids.IsLiveSlot(i)) continue;
        KvRigidInstance* r = _w->rigids.Items[i].instance;
        if (KvWorldOps::IsActive(_w, r->objectID)) {
            r->renderStamp = _w->renderStamp;
            r->renderPosition = r->position;
            r->renderRotation = r->rotation;
            r->renderPrevPosition = r->prevPosition;
            r->renderPrevRotation = r->prevRotation;
            r->renderLinear = r->linear;
            r->renderAngular = r->angular;
        } else {
            r->renderInterpolated = r->interpolated;
        }
    }
}

void InterpolateFromSnapshot(KvWorld* _w, float _t) {
    for (int32_t i = 0; i < _w->renderActive.Length; ++i) {
        const uint32_t id = _w->renderActive[i];
        // The ID list was copied when the snapshot was taken, so an object in it may have been
        // destroyed since.
        if (!_w->objects.Exists(id)) continue;
        const KvObject& o = _w->objects.Get(id);
        KvTrussInstance* t = TrussOf(_w, o);
        KvRigidInstance* r = RigidOf(_w, o);
        // The stamp is part of the choice between the bodies: a truss without the current stamp
        // falls through to the rigid, which is used only if it carries the stamp itself.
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
    _w->skinChunks.Clear();
    ForActive(_w, [&](const KvObject& _o) {
        KvSkinInstance* skin = SkinOf(_w, _o);
        if (!skin) return;
        // The bones must be updated before the chunks are blended, and the returned vertex count
        // sizes the chunks. A count of zero adds none.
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
        const int32_t vertices =
            skin->UpdateBonesFrom(*t, _t, t->renderTransform, t->renderPrevious, t->renderPosition, t->renderPPosition);
        if (vertices > 0) KvSkinInstance::AppendChunks(_w->skinChunks, skin, vertices);
    }
}

// The chunks' blend (parallel from four chunks), then stage 11.
void BlendSkins(KvWorld* _w, const Vec3& _gravity, float _t) {
    const int32_t n = _w->skinChunks.Length;
    // With no chunks there is nothing to merge either, so stage 11 is skipped as well.
    if (n == 0) return;
    if (n >= 4) {
        KvWorld* world = _w;
        Platform::JobSystem& jobs = KvJobs::System();
        // The wait is needed before the merge below, which has to see every chunk blended.
        jobs.Wait(jobs.ScheduleParallelFor(n, [world](int32_t _i) { KvSkinInstance::BlendChunk(world->skinChunks[_i]); }));
    } else {
        for (int32_t i = 0; i < n; ++i) KvSkinInstance::BlendChunk(_w->skinChunks[i]);
    }
    KvWorldOps::RunStage(_w, 11, _t, _gravity);
}

// Solves strictly one after another in contactOrder, so each contact sees the results of those
// before it. The order is part of the result and must not be shuffled.
void SolveOrderedContacts(KvWorld* _w, float _dT) {
    for (int32_t i = 0; i < _w->contactOrder.Length; ++i) _w->contacts.Get(_w->contactOrder[i]).Solve(_dT);
}

// The parts of a substep shared by the inline advance and the accumulating
// step; parallel jobs above their thresholds, each waited for at once.
struct InlineSubstep {
    KvWorld* w;
    float dT;
    Vec3 gravity;

    void GravityAndGas() {
        KvWorldOps::RunStage(w, 1, dT, gravity);
        // The list is gathered anew for each substep because SleepAndWake at the end of the
        // previous one may have changed which objects are active.
        const int32_t n = KvSimLists::ActiveTrusses(w, w->chainTrusses);
        const float pressure = w->pressure;
        if (n >= GravityJobThreshold) {
            KvWorld* world = w;
            const Vec3 g = gravity;
            const float step = dT;
            Platform::JobSystem& jobs = KvJobs::System();
            jobs.Wait(jobs.ScheduleParallelFor(n, [world, g, step, pressure](int32_t _i) {
                KvJobs::GravityPressure(world->chainTrusses[_i].p, g, step, pressure);
            }));
        } else {
            for (int32_t i = 0; i < n; ++i) KvJobs::GravityPressure(w->chainTrusses[i].p, gravity, dT, pressure);
        }
    }

    // Three phases that cannot be swapped: pairing settles which contacts exist, Compute fills
    // each one, and stage 3 then builds the solving order and the islands used by every iteration
    // of this substep.
    void Contacts() {
        KvWorldOps::RunStage(w, 2, dT, gravity);
        const int32_t n = ListLiveContacts(w);
        if (n >= 2) {
            KvWorld* world = w;
            const float step = dT;
            Platform::JobSystem& jobs = KvJobs::System();
            jobs.Wait(jobs.ScheduleParallelFor(n, [world, step](int32_t _i) { world->chainContacts[_i].p->Compute(step); }));
        } else {
            for (int32_t i = 0; i < n; ++i) w->chainContacts[i].p->Compute(dT);
        }
        KvWorldOps::RunStage(w, 3, dT, gravity);
    }

    // One solver pass: trusses first, then joints and motors, then contacts. Each group is waited
    // for before the next starts, so later groups work on the state left by earlier ones.
    void Iteration() {
        Platform::JobSystem& jobs = KvJobs::System();
        KvWorld* world = w;
        const float step = dT;
        const int32_t n = KvSimLists::ActiveTrusses(w, w->chainTrusses);
        if (n >= 2) {
            jobs.Wait(jobs.ScheduleParallelFor(n, [world, step](int32_t _i) { world->chainTrusses[_i].p->Solve(step); }));
        } else {
            for (int32_t i = 0; i < n; ++i) w->chainTrusses[i].p->Solve(dT);
        }
        KvWorldOps::RunStage(w, 5, dT, gravity);
        // Stage 5 may leave islands behind, and each then becomes one job. An empty list means no
        // island work remains for this pass.
        if (w->jointIslands.Length > 0) {
            jobs.Wait(jobs.ScheduleParallelFor(w->jointIslands.Length, [world, step](int32_t _i) {
                KvJobs::SolveJointMotorIsland(world, _i, step);
            }));
        }
        if (w->contactOrder.Length == 0) return;
        // These islands date from stage 3 and are reused by each iteration. When none were built,
        // the contacts are solved serially in their order.
        if (w->contactIslands.Length > 0) {
            jobs.Wait(jobs.ScheduleParallelFor(w->contactIslands.Length, [world, step](int32_t _i) {
                KvJobs::SolveContactIsland(world, _i, step);
            }));
        } else {
            SolveOrderedContacts(w, dT);
        }
    }

    void Integration() {
        KvWorldOps::RunStage(w, 6, dT, gravity);
        int32_t nodes = 0;
        const int32_t n = KvSimLists::ActiveIntegrateItems(w, w->chainIntegrate, nodes);
        // Two items with 600 nodes each run as jobs, while a single item with 5000 stays inline
        // because one item is one job.
        if (nodes >= IntegrateNodeThreshold && n >= 2) {
            KvWorld* world = w;
            const float step = dT;
            Platform::JobSystem& jobs = KvJobs::System();
            jobs.Wait(jobs.ScheduleParallelFor(n, [world, step](int32_t _i) {
                KvJobs::IntegrateShape(world->chainIntegrate[_i], step);
            }));
        } else {
            for (int32_t i = 0; i < n; ++i) KvJobs::IntegrateShape(w->chainIntegrate[i], dT);
        }
        KvWorldOps::RunStage(w, 7, dT, gravity);
    }

    // With zero iterations the solver is skipped, but forces, contacts and integration still run.
    void Run(uint32_t _iterations) {
        GravityAndGas();
        Contacts();
        KvWorldOps::RunStage(w, 4, dT, gravity);
        for (uint32_t k = 0; k < _iterations; ++k) Iteration();
        Integration();
    }
};

// The remainder keeps the shift below the 32-bit width, beyond which it would be undefined: a
// power of 3 gives 8 substeps, and 32 wraps round to 1.
uint32_t Substeps(const KvWorld* _w) { return 1u << (_w->substepPower % 32u); }

} // namespace

// The meaning of _x depends on the stage: the substep length for the stepping stages, the
// interpolation factor for 8, 10, 27 and 28. Stages 20 to 25 serve the job chain, where they do
// the serial work and set chainCount for the parallel-for that follows.
void KvWorldOps::RunStage(KvWorld* _w, int32_t _stage, float _x, const Vec3& _gravity) {
    switch (_stage) {
    case 0: Backup(_w); break;
    case 1:
        ++_w->substepStamp;
        RigidGravity(_w, _gravity, _x);
        break;
    case 2: KvContactPairing::ContactsBegin(_w); break;
    case 3:
        KvContactPairing::ScheduleContacts(_w);
        KvContactPairing::BuildContactIslands(_w);
        break;
    case 4: PrepareSolving(_w); break;
    case 5: KvContactPairing::JointsMotors(_w, _x); break;
    case 6: PreIntegrate(_w, _x); break;
    case 7: SleepAndWake(_w); break;
    case 8: InterpolateActive(_w, _x); break;
    case 10: SkinBones(_w, _x); break;
    case 11: KvSkinInstance::MergeChunks(_w->skinChunks); break;
    case 20: {
        ++_w->substepStamp;
        RigidGravity(_w, _gravity, _x);
        const int32_t n = KvSimLists::ActiveTrusses(_w, _w->chainTrusses);
        if (n < GravityJobThreshold) {
            for (int32_t i = 0; i < n; ++i) KvJobs::GravityPressure(_w->chainTrusses[i].p, _gravity, _x, _w->pressure);
            // A count of zero tells the deferred parallel-for that the work is already done. With
            // 47 trusses they are handled here and the count is 0; with 48 nothing is done here
            // and the count is 48.
            _w->chainCount.count = 0;
        } else {
            _w->chainCount.count = n;
        }
        break;
    }
    case 21: {
        KvContactPairing::ContactsBegin(_w);
        const int32_t n = ListLiveContacts(_w);
        if (n == 1) _w->chainContacts[0].p->Compute(_x);
        // A lone contact was computed on the line above, so both 0 and 1 contacts give a count of
        // 0, while 5 give 5.
        _w->chainCount.count = n > 1 ? n : 0;
        break;
    }
    case 22:
        KvContactPairing::ScheduleContacts(_w);
        // The chain solves contacts serially in stage 24, so the islands are emptied rather than
        // built. PrepareSolving follows here because the chain does not schedule stage 4.
        _w->contactIslands.Clear();
        _w->contactIslandItems.Clear();
        PrepareSolving(_w);
        break;
    case 23: {
        const int32_t n = KvSimLists::ActiveTrusses(_w, _w->chainTrusses);
        if (n == 1) _w->chainTrusses[0].p->Solve(_x);
        _w->chainCount.count = n > 1 ? n : 0;
        break;
    }
    case 24:
        if (KvContactPairing::JointsMotors(_w, _x)) {
            // The items of all islands lie in one flat list, so a single loop covers them without
            // looking at island bounds.
            for (int32_t i = 0; i < _w->jointIslandItems.Length; ++i) {
                KvContactPairing::SolveJointMotor(_w->jointIslandItems[i], _x);
            }
            _w->jointIslands.Clear();
        }
        SolveOrderedContacts(_w, _x);
        break;
    case 25: {
        PreIntegrate(_w, _x);
        int32_t nodes = 0;
        const int32_t n = KvSimLists::ActiveIntegrateItems(_w, _w->chainIntegrate, nodes);
        // The exact opposite of the test in InlineSubstep::Integration, so both paths switch to
        // parallel work at the same load.
        if (n < 2 || nodes < IntegrateNodeThreshold) {
            for (int32_t i = 0; i < n; ++i) KvJobs::IntegrateShape(_w->chainIntegrate[i], _x);
            _w->chainCount.count = 0;
        } else {
            _w->chainCount.count = n;
        }
        break;
    }
    case 26: TakeSnapshot(_w); break;
    case 27: InterpolateFromSnapshot(_w, _x); break;
    case 28: SkinBonesFromSnapshot(_w, _x); break;
    default: break;
    }
}

void KvWorldOps::Advance(KvWorld* _w) {
    RunStage(_w, 0, 0.0f, _w->gravity);
    const uint32_t n = Substeps(_w);
    // The substeps share the step evenly: a step of 0.02 with a power of 2 gives four substeps of
    // 0.005. The accumulated time is not touched here.
    const float dT = _w->step / float(n);
    for (uint32_t s = 0; s < n; ++s) InlineSubstep{_w, dT, _w->gravity}.Run(_w->iterations);
}

// Builds one linear chain in which each job waits for the one before, and returns the last handle.
// Two substeps with four iterations make 1 + 2 * (8 + 3 * 4) = 41 jobs. The jobs hold the world
// pointer, so the world must outlive them, and its pressure must stay unchanged meanwhile because
// stage 20 reads the field while the parallel jobs use the captured value.
JobHandle KvWorldOps::ScheduleAdvance(KvWorld* _w, JobHandle _after) {
    Platform::JobSystem& jobs = KvJobs::System();
    const uint32_t n = Substeps(_w);
    const float dT = _w->step / float(n);
    const Vec3 gravity = _w->gravity;
    const float pressure = _w->pressure;
    const uint32_t iterations = _w->iterations;
    // The address is passed, not the value, since the counts are only known once the stages run.
    // One counter serves all the parallel-fors because the chain never has two of them pending on
    // different counts at once.
    const int32_t* count = &_w->chainCount.count;
    auto stage = [&](int32_t _stage, JobHandle _prev) {
        // The job captures by value, as it runs after this function's locals are gone.
        return jobs.Schedule([_w, _stage, dT, gravity] { RunStage(_w, _stage, dT, gravity); }, _prev);
    };
    JobHandle last = stage(0, _after);
    for (uint32_t s = 0; s < n; ++s) {
        last = stage(20, last);
        last = jobs.ScheduleParallelForDeferred(
            count, [_w, gravity, dT, pressure](int32_t _i) { KvJobs::GravityPressure(_w->chainTrusses[_i].p, gravity, dT, pressure); },
            last);
        last = stage(21, last);
        last = jobs.ScheduleParallelForDeferred(count, [_w, dT](int32_t _i) { _w->chainContacts[_i].p->Compute(dT); }, last);
        last = stage(22, last);
        for (uint32_t k = 0; k < iterations; ++k) {
            last = stage(23, last);
            last = jobs.ScheduleParallelForDeferred(count, [_w, dT](int32_t _i) { _w->chainTrusses[_i].p->Solve(dT); }, last);
            last = stage(24, last);
        }
        last = stage(25, last);
        last = jobs.ScheduleParallelForDeferred(count, [_w, dT](int32_t _i) { KvJobs::IntegrateShape(_w->chainIntegrate[_i], dT); }, last);
        last = stage(7, last);
    }
    return last;
}

void KvWorldOps::Step(KvWorld* _w, float _elapsed) {
    // A step this small would make the divisions below meaningless and the loop practically
    // endless, so the elapsed time is not even added.
    if (_w->step < 1.1920929e-7f) return;
    _w->time += _elapsed;
    const int32_t cap = int32_t((1.0f / 30.0f) / _w->step);
    int32_t steps = 0;
    // Steps until time is no longer positive, which leaves it between -step and 0. With a step of
    // 0.01 and 0.025 to spend, time goes 0.015, 0.005, -0.005 after three steps.
    while (_w->time > 0.0f) {
        RunStage(_w, 0, 0.0f, _w->gravity);
        // The whole step is run as a single substep, so substepPower plays no part here.
        InlineSubstep{_w, _w->step, _w->gravity}.Run(_w->iterations);
        _w->time -= _w->step;
        // With a step of 0.01 the cap is 3. After 0.065 elapsed, three steps leave 0.035, which is
        // then subtracted away to -0.005 without simulating.
        if (++steps == cap && _w->time > 0.0f) {
            while (_w->time > 0.0f) _w->time -= _w->step; // the backlog is dropped
            break;
        }
    }
    // Turns the overshoot into a factor from 0 to 1 between the previous and the current state:
    // -0.005 with a step of 0.01 gives 0.5.
    const float t = 1.0f + _w->time / _w->step;
    RunStage(_w, 8, t, _w->gravity);
    RunStage(_w, 10, t, _w->gravity);
    BlendSkins(_w, _w->gravity, t);
}

void KvWorldOps::Interpolate(KvWorld* _w, float _t) {
    // The inverse of the formula in Step, so the accumulator agrees with the factor shown: 0.25
    // with a step of 0.02 stores -0.015.
    _w->time = (_t - 1.0f) * _w->step;
    RunStage(_w, 8, _t, _w->gravity);
    RunStage(_w, 10, _t, _w->gravity);
    BlendSkins(_w, _w->gravity, _t);
}

void KvWorldOps::InterpolateSnapshot(KvWorld* _w, float _t) {
    _w->time = (_t - 1.0f) * _w->step;
    RunStage(_w, 27, _t, _w->gravity);
    // Refills the same skinChunks list that stage 10 uses, so live and snapshot skinning must not
    // overlap.
    RunStage(_w, 28, _t, _w->gravity);
    BlendSkins(_w, _w->gravity, _t);
}

bool KvWorldOps::RenderActive(const KvWorld* _w, uint32_t _objectID) {
    // Answers from the list copied by the snapshot, which can differ from the live active list, by
    // a linear search.
    return _w->renderActive.IndexOf(_objectID) >= 0;
}

} // namespace Lattix
