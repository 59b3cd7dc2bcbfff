/*
 * Loads the scenario catalog from the source content folder and checks its categories and stages
 * against rules that keep them playable: texts in two languages, unique ids, and thresholds that
 * fit the stage type. The fixture points the content folder at that source before Load reads it
 * and clears the path afterwards. Most checks carry the category or stage id and let the test go
 * on, so one run can report several bad entries.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "features/scenarios/data/ScenarioCatalog.h"
#include "platform/assets/Assets.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"

using namespace Bentfold::Scenarios;

namespace {

// Russian text holds Cyrillic letters (U+0400..U+04FF: lead bytes 0xD0..0xD3).
bool HasCyrillic(const std::string& _text) {
    for (char c : _text) {
        // Where char is signed, 0xD0 reads as -48 and would never reach the bound of 208; the cast
        // keeps the comparison right.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0xD0 && byte <= 0xD3) return true;
    }
    return false;
}

void ExpectBothLanguages(const LocText& _text, const std::string& _what) {
    EXPECT_FALSE(_text.en.empty()) << _what;
    EXPECT_FALSE(_text.ru.empty()) << _what;
    EXPECT_TRUE(HasCyrillic(_text.ru)) << _what << ": " << _text.ru;
    EXPECT_FALSE(HasCyrillic(_text.en)) << _what << ": " << _text.en;
}

class CommittedCatalog : public testing::Test {
protected:
    void SetUp() override { Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_SOURCE); }
    void TearDown() override {
        Platform::Assets::UnloadUnusedAssets();
        Platform::Folder::Content().SetPath("");
    }
};

} // namespace

// The career is present: the catalog reads without a warning, is switched on
// and lists categories, each with stages a player can win.
TEST_F(CommittedCatalog, ParsesWithEveryTextInBothLanguages) {
    // The capture has to exist before Load, as it can only hold lines logged while it lives.
    Platform::LogCapture capture;
    std::shared_ptr<ScenarioCatalog> catalog = ScenarioCatalog::Load();
    ASSERT_TRUE(catalog);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(catalog->enabled);
    ASSERT_GE(catalog->categories.size(), 3u);

    // One set takes the ids of categories and stages together, so a stage may not reuse a
    // category's id either.
    std::set<std::string> ids;
    for (const ScenarioCategory& category : catalog->categories) {
        EXPECT_TRUE(ids.insert(category.id).second) << category.id;
        ExpectBothLanguages(category.title, category.id + " title");
        ExpectBothLanguages(category.description, category.id + " description");
        EXPECT_FALSE(category.icon.empty()) << category.id;
        ASSERT_FALSE(category.stages.empty()) << category.id;
        for (const ScenarioStage& stage : category.stages) {
            const std::string& id = stage.id;
            EXPECT_TRUE(ids.insert(id).second) << id;
            ExpectBothLanguages(stage.title, id + " title");
            ExpectBothLanguages(stage.brief, id + " brief");
            // The maps of later content are not there yet: every stage drives the default map.
            EXPECT_EQ(stage.map, "Polygon") << id;
            EXPECT_GT(stage.reward, 0) << id;
            EXPECT_GT(stage.timeLimit, 0.0f) << id;
            // Thresholds in the stage's better direction, three stars the hardest.
            if (stage.lowerIsBetter() && stage.type != ScenarioType::Race && stage.type != ScenarioType::Bulldozer) {
                // Race is left out because its star2 is a place and not seconds; Bulldozer repeats
                // these checks in its own case. With a limit of 60 s, star2 may be 59 but not 60.
                EXPECT_LE(stage.star3, stage.star2) << id;
                EXPECT_LT(stage.star2, stage.timeLimit) << id;
            }
            switch (stage.type) {
            case ScenarioType::CheckpointRun:
            case ScenarioType::Delivery:
                EXPECT_FALSE(stage.checkpoints.empty()) << id;
                break;
            case ScenarioType::Race:
                EXPECT_GE(stage.path.size(), 2u) << id;
                // Places count from 1 and lower is better. With 3 bots there are 4 cars, so a
                // target of 3 passes and 4 fails.
                EXPECT_GE(stage.target, 1.0f) << id;
                EXPECT_LE(stage.star3, stage.star2) << id;
                EXPECT_LE(stage.star2, stage.target) << id;
                EXPECT_LT(stage.target, float(stage.bots + 1)) << id; // last place never wins
                break;
            case ScenarioType::Drift:
            case ScenarioType::CrashTest:
            case ScenarioType::Stunt:
                // More is better here, so the order turns round: the winning target is the lowest
                // threshold and three stars the highest.
                EXPECT_GT(stage.target, 0.0f) << id;
                EXPECT_LE(stage.target, stage.star2) << id;
                EXPECT_LE(stage.star2, stage.star3) << id;
                break;
            case ScenarioType::Bulldozer:
                EXPECT_GT(stage.zoneRadius, 0.0f) << id;
                EXPECT_GE(float(stage.props.size()), stage.target) << id; // enough crates
                EXPECT_LE(stage.star3, stage.star2) << id;
                EXPECT_LT(stage.star2, stage.timeLimit) << id;
                break;
            }
        }
    }
}
