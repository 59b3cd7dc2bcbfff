/*
 * Holds the fixed order of a substep's stages and the parallel work behind them, as data for both
 * forms of the advance. Walk filters this table by form and repeats its Iteration entries.
 */
#include "engine/world/KvStageList.h"

namespace Lattix {

namespace {

using Entry = KvStageList::Entry;
using Form = KvStageList::Form;
using Repeat = KvStageList::Repeat;
using Work = KvStageList::Work;

// The Iteration entries must stay adjacent, as Walk repeats each unbroken run of them separately.
// Chained with two iterations, the stages run as 20, 21, 22, 29, 23, 24, 23, 24, 25, 7.
constexpr Entry s_substep[] = {
    {Form::Both, Repeat::Substep, KvStageListGravity, Work::GravityPressure},
    {Form::Both, Repeat::Substep, KvStageListContacts, Work::ContactCompute},
    {Form::Inline, Repeat::Substep, KvStageSolveOrderIslands, Work::None},
    {Form::Inline, Repeat::Substep, KvStagePrepare, Work::None},
    {Form::Chained, Repeat::Substep, KvStageSolveOrderPrepare, Work::None},
    {Form::Both, Repeat::Substep, KvStageListIslands, Work::IslandSolve},
    {Form::Both, Repeat::Iteration, KvStageListLinks, Work::LinkSolve},
    {Form::Inline, Repeat::Iteration, KvStageJointsMotors, Work::JointMotorIslands},
    {Form::Inline, Repeat::Iteration, KvStageList::NoStage, Work::ContactSolve},
    {Form::Chained, Repeat::Iteration, KvStageJointsMotorsContacts, Work::None},
    {Form::Both, Repeat::Substep, KvStageListIntegrate, Work::Integrate},
    {Form::Both, Repeat::Substep, KvStageSleepWake, Work::None},
};

} // namespace

std::span<const Entry> KvStageList::Substep() { return s_substep; }

// A new work that runs over chainCount elements has to be added here as well.
bool KvStageList::IsListWork(Work _work) {
    return _work == Work::GravityPressure || _work == Work::ContactCompute || _work == Work::LinkSolve ||
           _work == Work::Integrate || _work == Work::IslandSolve;
}

} // namespace Lattix
