#include <gtest/gtest.h>

#include <vector>

#include "engine/world/KvStageList.h"

using namespace Lattix;

namespace {

using Form = KvStageList::Form;
using Work = KvStageList::Work;

struct Step {
    int32_t stage;
    Work work;
    bool operator==(const Step&) const = default;
};

std::vector<Step> Walk(Form _form, uint32_t _iterations) {
    std::vector<Step> steps;
    KvStageList::Walk(_form, _iterations, [&](const KvStageList::Entry& _e) { steps.push_back({_e.stage, _e.work}); });
    return steps;
}

} // namespace

// The two forms of one substep, as the one list yields them: the inline form
// builds islands and solves them in parallel, the chained form is the job
// chain 20, work, 21, work, 22, 29, work, then per pass 23, work, 24, then 25,
// work, 7.
TEST(KvStageList, InlineSubstepRunsTheStagesInOrderWithTwoPasses) {
    const std::vector<Step> expected{
        {KvStageListGravity, Work::GravityPressure},
        {KvStageListContacts, Work::ContactCompute},
        {KvStageSolveOrderIslands, Work::None},
        {KvStagePrepare, Work::None},
        {KvStageListIslands, Work::IslandSolve},
        {KvStageListLinks, Work::LinkSolve},
        {KvStageJointsMotors, Work::JointMotorIslands},
        {KvStageList::NoStage, Work::ContactSolve},
        {KvStageListLinks, Work::LinkSolve},
        {KvStageJointsMotors, Work::JointMotorIslands},
        {KvStageList::NoStage, Work::ContactSolve},
        {KvStageListIntegrate, Work::Integrate},
        {KvStageSleepWake, Work::None},
    };
    EXPECT_EQ(Walk(Form::Inline, 2), expected);
}

TEST(KvStageList, ChainedSubstepIsTheJobChain) {
    const std::vector<Step> expected{
        {KvStageListGravity, Work::GravityPressure},
        {KvStageListContacts, Work::ContactCompute},
        {KvStageSolveOrderPrepare, Work::None},
        {KvStageListIslands, Work::IslandSolve},
        {KvStageListLinks, Work::LinkSolve},
        {KvStageJointsMotorsContacts, Work::None},
        {KvStageListLinks, Work::LinkSolve},
        {KvStageJointsMotorsContacts, Work::None},
        {KvStageListLinks, Work::LinkSolve},
        {KvStageJointsMotorsContacts, Work::None},
        {KvStageListIntegrate, Work::Integrate},
        {KvStageSleepWake, Work::None},
    };
    EXPECT_EQ(Walk(Form::Chained, 3), expected);
}

TEST(KvStageList, NoPassesLeaveOnlyTheSubstepStages) {
    for (const Step& s : Walk(Form::Chained, 0)) EXPECT_NE(s.stage, KvStageListLinks);
    EXPECT_EQ(Walk(Form::Inline, 0).size(), 7u);
    // The chained form runs only list works behind its stages.
    for (const Step& s : Walk(Form::Chained, 1)) EXPECT_TRUE(s.work == Work::None || KvStageList::IsListWork(s.work));
}
