/*
 * Runs one test over four states of the stage catalog: absent, switched off, without categories,
 * and complete. Each run counts the garageLoaded calls made during Start, then compares the
 * service's enabled state and catalog with the case. Only the complete case goes on to read a
 * registered text, launch the first stage and follow its mode from pendingMode into the running
 * session.
 */
#include <gtest/gtest.h>

#include <string>

#include "CareerFixture.h"
#include "game/core/localization/Loc.h"
#include "platform/scene/GameObject.h"

// The career is there only for a catalog that exists, is switched on and lists
// a category; then its texts are registered, each garage load is announced root
// by root, and Launch starts a stage in the gameplay scene.
namespace CareerTest {

namespace {

enum class Kind { Missing, Disabled, Empty, Present };

std::string KindName(const testing::TestParamInfo<Kind>& _info) {
    switch (_info.param) {
    case Kind::Missing:
        return "Missing";
    case Kind::Disabled:
        return "Disabled";
    case Kind::Empty:
        return "Empty";
    case Kind::Present:
        // Leaves the switch for the return below, so the function also returns a value after the
        // last case.
        break;
    }
    return "Present";
}

} // namespace

class ScenarioServicePresence : public CareerFixture, public testing::WithParamInterface<Kind> {};

TEST_P(ScenarioServicePresence, TheCareerIsThereOnlyForAnEnabledCatalogWithCategories) {
    ScenarioCatalog catalog;
    catalog.categories.push_back(Category("runs", {Stage("run", ScenarioType::CheckpointRun)}));
    if (GetParam() == Kind::Disabled) catalog.enabled = false;
    if (GetParam() == Kind::Empty) catalog.categories.clear();
    int roots = 0;
    // Added before Start, because the garage loads inside it, and removed right after, because the
    // lambda holds a reference to the local counter.
    const auto token = Bentfold::Scenarios::ScenarioService::garageLoaded.Add([&](Platform::GameObject&) { ++roots; });
    Start(GetParam() == Kind::Missing ? nullptr : &catalog);
    Bentfold::Scenarios::ScenarioService::garageLoaded.Remove(token);
    const bool present = GetParam() == Kind::Present;
    EXPECT_EQ(Bentfold::Scenarios::ScenarioService::enabled(), present);
    // A catalog that is disabled or empty is still handed out; a null here means only that none
    // was found.
    EXPECT_EQ(Bentfold::Scenarios::ScenarioService::catalog() != nullptr, GetParam() != Kind::Missing);
    if (!present) {
        EXPECT_EQ(roots, 0) << "no garage listener without the career";
        return;
    }
    EXPECT_EQ(roots, static_cast<int>(Platform::Scenes::activeScene().rootObjects().size()));
    // Keeps the comparison above from passing as 0 == 0.
    EXPECT_GT(roots, 0);
    EXPECT_EQ(Bentfold::Loc::Get("sc.tab"), "Scenarios");

    // Taken from the service and not from the local catalog, since the stage is compared by
    // address below.
    const ScenarioCatalog& loaded = *Bentfold::Scenarios::ScenarioService::catalog();
    Bentfold::Scenarios::ScenarioService::Launch(loaded.categories[0], loaded.categories[0].stages[0]);
    ASSERT_NE(Bentfold::Gameplay::GameSession::pendingMode, nullptr);
    const auto* mode = dynamic_cast<ScenarioMode*>(Bentfold::Gameplay::GameSession::pendingMode.get());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(&mode->stage(), &loaded.categories[0].stages[0]);
    EXPECT_EQ(Bentfold::Scenarios::ScenarioService::reopenCategory, "runs");
    ASSERT_TRUE(RunUntil([] { return Session() && Session()->mode() && Mode(); }, 900));
    EXPECT_EQ(Platform::Scenes::activeScene().name(), "TestGround");
    EXPECT_FALSE(Session()->mode()->allowProps());
    EXPECT_FALSE(Session()->mode()->freeRoamRewards());
}

INSTANTIATE_TEST_SUITE_P(Catalogs, ScenarioServicePresence,
                         testing::Values(Kind::Missing, Kind::Disabled, Kind::Empty, Kind::Present), KindName);

} // namespace CareerTest
