/*
 * Checks how a scenario catalog is read from JSON: default values, every field of a fixture file,
 * lookup by stage id, and what happens to faulty input. Text goes through FromSource directly,
 * while the file tests point the content folder at fixtures and call Load. Input falls into three
 * groups: faults inside a stage are mended with a warning, JSON of the wrong shape gives no
 * catalog and one message, and a missing file gives no catalog silently. LogCapture objects stand
 * before the reading so that messages, or their absence, can be compared. The last test covers the
 * choice of language in LocText.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "features/scenarios/data/ScenarioCatalog.h"
#include "game/core/localization/Loc.h"
#include "platform/assets/Assets.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"

using namespace Bentfold::Scenarios;
using Platform::Vec3;

namespace {

std::shared_ptr<ScenarioCatalog> FromText(const std::string& _text) {
    // The file name given here returns in the reader's messages, which is why the tests for broken
    // JSON look for "test.json".
    return ScenarioCatalog::FromSource(Platform::AssetSource{"resources/ScenarioCatalog", "test.json", _text});
}

// For tests that go through the content folder and the asset registry, both shared by the whole
// process.
class ScenarioCatalogFiles : public testing::Test {
protected:
    // The test body's shared pointers are gone by now, so its catalog can be unloaded. Without
    // this, a later Load could be handed the object of an earlier test instead of looking in its
    // own folder.
    void TearDown() override {
        Platform::Assets::UnloadUnusedAssets();
        Platform::Folder::Content().SetPath("");
    }
};

} // namespace

TEST(ScenarioCatalog, DefaultsOfEveryRecord) {
    Platform::LogCapture capture;
    // The smallest catalog with one stage. The stage has an id because one without it causes a
    // warning, and this test expects an empty log at its end.
    std::shared_ptr<ScenarioCatalog> catalog = FromText(R"({"categories": [{"stages": [{"id": "s"}]}]})");
    ASSERT_TRUE(catalog);
    EXPECT_TRUE(catalog->enabled);
    EXPECT_EQ(catalog->gateMaterial, "");
    EXPECT_EQ(catalog->zoneMaterial, "");
    ASSERT_EQ(catalog->categories.size(), 1u);

    const ScenarioCategory& category = catalog->categories[0];
    EXPECT_EQ(category.id, "");
    EXPECT_EQ(category.title, LocText());
    EXPECT_EQ(category.type, ScenarioType::CheckpointRun);
    EXPECT_EQ(category.color, (Platform::Color{1.0f, 0.55f, 0.1f, 1.0f}));
    EXPECT_EQ(category.icon, "\xEE\x85\x93"); // U+E153
    EXPECT_EQ(category.art, "");
    EXPECT_EQ(category.rewardVehicle, "");

    const ScenarioStage& s = category.stages.at(0);
    EXPECT_EQ(s.id, "s");
    EXPECT_EQ(s.title, LocText());
    EXPECT_EQ(s.brief, LocText());
    EXPECT_EQ(s.type, ScenarioType::CheckpointRun);
    EXPECT_EQ(s.map, "");
    EXPECT_EQ(s.vehicle, "");
    EXPECT_EQ(s.configuration, "");
    EXPECT_EQ(s.start, (Vec3{0, 0, 0}));
    EXPECT_EQ(s.startYaw, 0.0f);
    EXPECT_TRUE(s.path.empty());
    EXPECT_TRUE(s.checkpoints.empty());
    EXPECT_EQ(s.checkpointRadius, 10.0f);
    EXPECT_FALSE(s.loop);
    EXPECT_EQ(s.laps, 1);
    EXPECT_EQ(s.timeLimit, 120.0f);
    EXPECT_EQ(s.target, 0.0f);
    EXPECT_EQ(s.star2, 0.0f);
    EXPECT_EQ(s.star3, 0.0f);
    EXPECT_EQ(s.damageLimit, 0.0f);
    EXPECT_EQ(s.zone, (Vec3{0, 0, 0}));
    EXPECT_EQ(s.zoneRadius, 0.0f);
    EXPECT_TRUE(s.props.empty());
    EXPECT_TRUE(s.hazards.empty());
    EXPECT_FALSE(s.failOnFall);
    EXPECT_EQ(s.fallY, 0.0f);
    EXPECT_EQ(s.bots, 0);
    EXPECT_EQ(s.botVehicle, "");
    EXPECT_EQ(s.botConfiguration, "");
    EXPECT_EQ(s.botSkill, 0.85f);
    EXPECT_EQ(s.reward, 1000);
    // Follows from the default type: a CheckpointRun is scored by its time.
    EXPECT_TRUE(s.timeIsScore());
    EXPECT_TRUE(capture.lines().empty());

    // An empty file is a catalog without categories; the career needs one.
    std::shared_ptr<ScenarioCatalog> empty = FromText("{}");
    // No categories is still a valid catalog and not a failure, so callers cannot take a non-null
    // result to mean that there is a category to show.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->enabled);
    EXPECT_TRUE(empty->categories.empty());
}

// The built-in resource through the asset registry, every field set.
TEST_F(ScenarioCatalogFiles, EveryFieldIsRead) {
    // The folder must be set before Load, which finds the catalog relative to it.
    // BENTFOLD_SCENARIO_FIXTURES is a macro holding the path of the test files.
    Platform::Folder::Content().SetPath(BENTFOLD_SCENARIO_FIXTURES);
    Platform::LogCapture capture;
    std::shared_ptr<ScenarioCatalog> catalog = ScenarioCatalog::Load();
    ASSERT_TRUE(catalog);
    EXPECT_EQ(ScenarioCatalog::Load(), catalog); // the one loaded object while held
    EXPECT_EQ(catalog->name, "ScenarioCatalog");
    // The stage and material values in the fixture differ from the defaults, so a field that the
    // reader skips shows up here as a mismatch. For this flag the default is true.
    EXPECT_FALSE(catalog->enabled);
    EXPECT_EQ(catalog->gateMaterial, "materials/Scenarios/Gate");
    EXPECT_EQ(catalog->gateNextMaterial, "materials/Scenarios/GateNext");
    EXPECT_EQ(catalog->finishMaterial, "materials/Scenarios/Finish");
    EXPECT_EQ(catalog->beamMaterial, "materials/Scenarios/Beam");
    EXPECT_EQ(catalog->zoneMaterial, "materials/Scenarios/Zone");

    ASSERT_EQ(catalog->categories.size(), 1u);
    const ScenarioCategory& c = catalog->categories[0];
    EXPECT_EQ(c.id, "street");
    EXPECT_EQ(c.title, LocText("Street", "Улица"));
    EXPECT_EQ(c.description, LocText("City driving", "Езда по городу"));
    EXPECT_EQ(c.type, ScenarioType::Race);
    EXPECT_EQ(c.color, (Platform::Color{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(c.icon, "X");
    EXPECT_EQ(c.art, "textures/Street");
    EXPECT_EQ(c.rewardVehicle, "direda_zizi");

    ASSERT_EQ(c.stages.size(), 1u);
    const ScenarioStage& s = c.stages[0];
    EXPECT_EQ(s.id, "street_1");
    EXPECT_EQ(s.title, LocText("Sprint", "Спринт"));
    EXPECT_EQ(s.brief, LocText("Go fast", "Быстрее"));
    EXPECT_EQ(s.type, ScenarioType::Race);
    EXPECT_EQ(s.map, "Harbour");
    EXPECT_EQ(s.vehicle, "direda_zizi");
    EXPECT_EQ(s.configuration, "hatchback");
    EXPECT_EQ(s.start, (Vec3{1, 2, 3}));
    EXPECT_EQ(s.startYaw, 90.0f);
    ASSERT_EQ(s.path.size(), 3u);
    EXPECT_EQ(s.path[2], (Vec3{30, 1, 80}));
    // Both indices lie inside the path of 3 points, so neither is dropped and the log stays empty.
    EXPECT_EQ(s.checkpoints, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(s.checkpointRadius, 6.5f);
    EXPECT_TRUE(s.loop);
    EXPECT_EQ(s.laps, 3);
    EXPECT_EQ(s.timeLimit, 200.0f);
    EXPECT_EQ(s.target, 3.0f);
    EXPECT_EQ(s.star2, 2.0f);
    EXPECT_EQ(s.star3, 1.0f);
    EXPECT_EQ(s.damageLimit, 4.0f);
    EXPECT_EQ(s.zone, (Vec3{5, 0, 6}));
    EXPECT_EQ(s.zoneRadius, 12.0f);
    ASSERT_EQ(s.props.size(), 1u);
    EXPECT_EQ(s.props[0].propId, "cone");
    EXPECT_EQ(s.props[0].position, (Vec3{1, 0, 9}));
    EXPECT_EQ(s.props[0].yaw, 45.0f);
    ASSERT_EQ(s.hazards.size(), 1u);
    const ScenarioHazard& h = s.hazards[0];
    EXPECT_EQ(h.propId, "barrel");
    EXPECT_EQ(h.position, (Vec3{0, 10, 40}));
    EXPECT_EQ(h.euler, (Vec3{0, 90, 0}));
    EXPECT_EQ(h.spread, (Vec3{2, 0, 1}));
    EXPECT_EQ(h.interval, 1.5f);
    EXPECT_EQ(h.firstDelay, 0.5f);
    EXPECT_EQ(h.lifetime, 8.0f);
    EXPECT_EQ(h.maxAlive, 3);
    EXPECT_EQ(h.launch, (Vec3{0, 0, -12}));
    EXPECT_EQ(h.spin, (Vec3{1, 0, 0}));
    EXPECT_EQ(h.keepSpeed, 10.0f);
    EXPECT_EQ(h.killBelow, -5.0f);
    EXPECT_TRUE(s.failOnFall);
    EXPECT_EQ(s.fallY, -3.0f);
    // A race needs both bots and a bot car to load without a warning; the fixture sets the two
    // together.
    EXPECT_EQ(s.bots, 5);
    EXPECT_EQ(s.botVehicle, "direda_zizi");
    EXPECT_EQ(s.botConfiguration, "hatchback");
    EXPECT_EQ(s.botSkill, 0.9f);
    EXPECT_EQ(s.reward, 2500);
    // Type Race turns this off: its result is not a time, unlike that of the default type.
    EXPECT_FALSE(s.timeIsScore());
    EXPECT_TRUE(capture.lines().empty());

    auto [category, stage] = catalog->FindStage("street_1");
    // Addresses are compared, not contents: FindStage points into the catalog's own lists. The
    // pointers are good only while the catalog is held and those lists are not changed.
    EXPECT_EQ(category, &c);
    EXPECT_EQ(stage, &s);
}

TEST_F(ScenarioCatalogFiles, MissingResourceIsNone) {
    // A subfolder without a catalog. Load must give null here and log nothing, which sets a
    // missing file apart from a broken one, where a message is expected.
    Platform::Folder::Content().SetPath(std::string(BENTFOLD_SCENARIO_FIXTURES) + "/none");
    Platform::LogCapture capture;
    EXPECT_EQ(ScenarioCatalog::Load(), nullptr);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(ScenarioCatalog, FindStageWalksCategoriesInOrder) {
    std::shared_ptr<ScenarioCatalog> catalog = FromText(
        R"({"categories": [{"id": "a", "stages": [{"id": "x"}, {"id": "y"}]}, {"id": "b", "stages": [{"id": "y"}]}]})");
    ASSERT_TRUE(catalog);
    // The id "y" stands in both categories. The search takes them in file order and stops at the
    // first match, so the second stage of "a" is found and the one in "b" cannot be reached by its
    // id. Stage ids therefore need to be unique across the whole catalog.
    auto [category, stage] = catalog->FindStage("y");
    EXPECT_EQ(category, &catalog->categories[0]);
    EXPECT_EQ(stage, &catalog->categories[0].stages[1]);
    // Both pointers are null together when nothing matches, so a caller may test either one.
    auto [noCategory, noStage] = catalog->FindStage("z");
    EXPECT_EQ(noCategory, nullptr);
    EXPECT_EQ(noStage, nullptr);
}

// Types by name or number; each type's better direction.
TEST(ScenarioCatalog, StageTypes) {
    // json is pasted into the text as the raw value of "type", so names carry their own quotes and
    // numbers do not.
    struct Case {
        const char* json;
        ScenarioType type;
        bool lowerIsBetter;
        bool timeIsScore;
    };
    // Two questions are kept apart: whether a smaller result wins, and whether that result is the
    // time. Race and Bulldozer answer yes to the first and no to the second. The last row gives
    // Stunt by its number.
    const Case cases[] = {
        {R"("CheckpointRun")", ScenarioType::CheckpointRun, true, true},
        {R"("Race")", ScenarioType::Race, true, false},
        {R"("Drift")", ScenarioType::Drift, false, false},
        {R"("CrashTest")", ScenarioType::CrashTest, false, false},
        {R"("Stunt")", ScenarioType::Stunt, false, false},
        {R"("Delivery")", ScenarioType::Delivery, true, true},
        {R"("Bulldozer")", ScenarioType::Bulldozer, true, false},
        {"4", ScenarioType::Stunt, false, false},
    };
    for (const Case& c : cases) {
        Platform::LogCapture capture;
        // Bots and a bot car are set for every type so that the Race row brings no warning and the
        // empty log can be asked of all rows alike.
        auto catalog =
            FromText(std::string(R"({"categories": [{"stages": [{"id": "s", "bots": 1, "botVehicle": "b", "type": )") +
                     c.json + "}]}]}");
        ASSERT_TRUE(catalog) << c.json;
        const ScenarioStage& stage = catalog->categories[0].stages[0];
        EXPECT_EQ(stage.type, c.type) << c.json;
        EXPECT_EQ(stage.lowerIsBetter(), c.lowerIsBetter) << c.json;
        EXPECT_EQ(stage.timeIsScore(), c.timeIsScore) << c.json;
        EXPECT_TRUE(capture.lines().empty()) << c.json;
    }
    // Numbers outside the known types, on both sides of the range, must give an answer and not
    // fail; that answer is false.
    EXPECT_FALSE(LowerIsBetter(static_cast<ScenarioType>(7)));
    EXPECT_FALSE(LowerIsBetter(static_cast<ScenarioType>(-1)));

    // An unknown name, numbers too high, negative or far beyond an integer, and a value of the
    // wrong kind all end as CheckpointRun, and the catalog still loads. Each is spelled as the
    // message has to repeat it, the quotes of "Rally" included.
    for (const char* bad : {R"("Rally")", "9", "-1", "1e+30", "true"}) {
        Platform::LogCapture capture;
        auto catalog = FromText(std::string(R"({"categories": [{"stages": [{"id": "s", "type": )") + bad + "}]}]}");
        ASSERT_TRUE(catalog) << bad;
        EXPECT_EQ(catalog->categories[0].stages[0].type, ScenarioType::CheckpointRun) << bad;
        // Stops the test if there is no line, since the next check reads the first one. Exactly
        // one also means that the fallback brings no further warning.
        ASSERT_EQ(capture.lines().size(), 1u) << bad;
        EXPECT_EQ(capture.lines()[0].text,
                  std::string("[Scenarios] unknown stage type ") + bad + "; CheckpointRun is used");
    }
}

// Stage faults are named once each and mended, so nothing later reads out of range.
TEST(ScenarioCatalog, FaultyStagesAreWarnedAndMended) {
    Platform::LogCapture capture;
    // Each stage carries one kind of fault. A path of 3 points has indices 0 to 2, so of 0, 3, -1
    // and 2 the middle two go. A path of one point loses even checkpoint 0, which is within its
    // range. The two races lack one the bots and the other the car, and both get the same message.
    // The last stage has no id to be named by, so its message names the category instead.
    auto catalog = FromText(R"({"categories": [{"id": "c", "stages": [
        {"id": "gates", "path": [{"x": 0}, {"x": 1}, {"x": 2}], "checkpoints": [0, 3, -1, 2]},
        {"id": "short", "path": [{"x": 0}], "checkpoints": [0]},
        {"id": "alone", "type": "Race", "bots": 0, "botVehicle": "direda_zizi"},
        {"id": "nocar", "type": "Race", "bots": 3},
        {"id": "negative", "bots": -4},
        {}
    ]}]})");
    ASSERT_TRUE(catalog);
    const std::vector<ScenarioStage>& stages = catalog->categories[0].stages;
    // The valid checkpoints keep their order after the others are taken out.
    EXPECT_EQ(stages[0].checkpoints, (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(stages[1].checkpoints.empty());
    EXPECT_EQ(stages[4].bots, 0);
    std::vector<std::string> lines;
    // Every message must be a warning: the stages are kept, so none of these faults counts as an
    // error.
    for (const Platform::LogCapture::Line& line : capture.lines()) {
        EXPECT_EQ(line.level, Platform::LogLevel::Warning);
        lines.push_back(line.text);
    }
    // The whole list is compared, so a repeated, missing or extra message fails, and so does one
    // out of file order.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[Scenarios] gates: checkpoint 3 is outside the path of 3 points; it is left out",
                         "[Scenarios] gates: checkpoint -1 is outside the path of 3 points; it is left out",
                         "[Scenarios] short: checkpoints need a path of at least 2 points; they are left out",
                         "[Scenarios] alone: a race without bots or a bot car",
                         "[Scenarios] nocar: a race without bots or a bot car",
                         "[Scenarios] negative: a negative number of bots; none race",
                         "[Scenarios] a stage of category c has no id; its progress cannot be kept apart",
                     }));
}

TEST(ScenarioCatalog, NotACatalogIsNone) {
    // Empty text, a root that is not an object, and values of the wrong kind. The last text shows
    // that a single wrong flag deep in one stage rejects the whole catalog; an unknown stage type,
    // by contrast, is replaced.
    for (const char* text : {"", "[]", "{\"categories\": 3}", "{\"enabled\": \"yes\"}",
                             "{\"categories\": [{\"stages\": [{\"loop\": 1}]}]}"}) {
        Platform::LogCapture capture;
        EXPECT_EQ(FromText(text), nullptr) << text;
        ASSERT_EQ(capture.lines().size(), 1u) << text;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the prefix. The rest of the wording is left open.
        EXPECT_EQ(capture.lines()[0].text.rfind("[Json] test.json", 0), 0u) << capture.lines()[0].text;
    }
}

// value() looks at the current language on each call, so the same object changes its answer after
// SetLanguage. With Russian chosen and no Russian text given, the English one is used.
TEST(LocText, ValueFollowsTheLanguage) {
    const LocText both("Harbour", "Гавань");
    const LocText english("Harbour", "");
    Bentfold::Loc::SetLanguage(Bentfold::Language::English);
    EXPECT_EQ(both.value(), "Harbour");
    Bentfold::Loc::SetLanguage(Bentfold::Language::Russian);
    EXPECT_EQ(both.value(), "Гавань");
    EXPECT_EQ(english.value(), "Harbour");
    EXPECT_EQ(LocText().value(), "");
    // The language is shared by the whole process, so it goes back to English for the tests that
    // follow. The checks above are EXPECT, which carry on after a failure, so this line is still
    // reached.
    Bentfold::Loc::SetLanguage(Bentfold::Language::English);
}
