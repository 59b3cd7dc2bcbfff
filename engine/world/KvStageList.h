#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/world/KvStage.h"

namespace Lattix {

// One substep as one ordered list, which both forms of the advance walk: the
// inline advance runs each entry's stage on the calling thread and its work at
// once (waiting for it), the chained advance schedules the stage as a job and
// the work as a deferred parallel-for behind it. An entry belongs to both forms
// or to one; where the forms differ (the inline form builds contact and joint
// islands and solves them in parallel, the chained form solves joints, motors
// and contacts in one job), the list says so instead of a second encoding.
// Both forms first try the island solve (stage 29), whose work runs every pass
// of a substep; the per-pass entries then do nothing.
struct KvStageList {
    enum class Form : uint8_t { Both, Inline, Chained };
    enum class Repeat : uint8_t { Substep, Iteration }; // once per substep or per solver pass

    // What follows an entry's stage. The list works run once per element of
    // the chain list that their stage built, `chainCount` long (0: nothing).
    enum class Work : uint8_t {
        None,
        GravityPressure,   // list: truss gravity, then gas pressure
        ContactCompute,    // list: contact Compute
        LinkSolve,         // list: truss link solve
        Integrate,         // list: truss Integrate, then shape Update
        IslandSolve,       // list: every pass of one island; the Iteration entries then do nothing
        JointMotorIslands, // inline: the joint islands of stage 5 in parallel
        ContactSolve,      // inline: the contact islands in parallel, else the solve order
    };

    struct Entry {
        Form form;
        Repeat repeat;
        int32_t stage; // -1: no stage, the work only
        Work work;
    };

    static constexpr int32_t NoStage = -1;

    // The entries of one substep; the Iteration entries are adjacent and run,
    // in order, once per solver pass.
    static std::span<const Entry> Substep();
    static bool IsListWork(Work _work);

    // Visits the entries of form `_form` (and of both forms) of one substep in
    // the order they run, the Iteration entries `_iterations` times over.
    template <typename Visit> static void Walk(Form _form, uint32_t _iterations, Visit&& _visit) {
        const std::span<const Entry> entries = Substep();
        auto visit = [&](const Entry& _e) {
            if (_e.form == Form::Both || _e.form == _form) _visit(_e);
        };
        for (size_t i = 0; i < entries.size();) {
            if (entries[i].repeat == Repeat::Substep) {
                visit(entries[i++]);
                continue;
            }
            size_t end = i;
            while (end < entries.size() && entries[end].repeat == Repeat::Iteration) ++end;
            for (uint32_t k = 0; k < _iterations; ++k) {
                for (size_t j = i; j < end; ++j) visit(entries[j]);
            }
            i = end;
        }
    }
};

} // namespace Lattix
