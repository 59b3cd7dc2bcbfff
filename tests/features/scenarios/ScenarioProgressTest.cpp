/*
 * Checks how stars, best results and category rewards are kept in memory and in scenarios.json.
 * Building a ScenarioProgress reads the file, Record and MarkRewarded change the data, and Save
 * writes it through a temporary file. Rules on results and unlocking are tested on a path that
 * does not exist, without saving. The file tests use a folder of their own and cover the exact
 * layout, damaged and out-of-range input, interrupted and failed writes, and reset. A fresh object
 * is often built on the same path to prove what reached the disk.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "features/scenarios/data/ScenarioCategory.h"
#include "features/scenarios/progress/ScenarioProgress.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"

using namespace Bentfold::Scenarios;

namespace {

// The best value of a stage not yet won: +Max where lower is better, -Max where higher is better,
// so that an ordinary first result beats it.
constexpr float Max = std::numeric_limits<float>::max();

ScenarioStage Stage(const std::string& _id) {
    // The id is enough here, because records are found by stage id; the other fields keep their
    // defaults.
    ScenarioStage stage;
    stage.id = _id;
    return stage;
}

ScenarioCategory Category(const std::string& _id, std::initializer_list<const char*> _stages) {
    ScenarioCategory category;
    category.id = _id;
    for (const char* id : _stages) category.stages.push_back(Stage(id));
    return category;
}

// A fresh data folder per test, with a player's save beside the progress.
class ScenarioProgressFiles : public testing::Test {
protected:
    std::string folder;
    // Stands in for a player's save. The tests compare it character for character afterwards, to
    // show that progress leaves the neighbouring file alone.
    static constexpr const char* SaveText = "{\"version\":2,\"coins\":5000}\n#c2lnbmF0dXJl";

    // The process id and the test name make the folder unique, so test processes running side by
    // side do not share files. Anything left from an earlier run is removed first. If the save
    // cannot be written, the fatal ASSERT makes the framework skip the test body.
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = (std::filesystem::temp_directory_path() /
                  ("bentfold-scenarios-" + std::to_string(::getpid()) + "-" + info->name()))
                     .string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Platform::Folder::Data().SetPath(folder);
        ASSERT_TRUE(Platform::Files::WriteText(folder + "/save.json", SaveText));
    }
    // The data path is reset before its folder disappears. The error_code form of remove_all
    // reports a failure without throwing, so cleaning up cannot fail a test.
    void TearDown() override {
        Platform::Folder::Data().SetPath("");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string Path() const { return folder + "/scenarios.json"; }
    std::string Read(const std::string& _name) const {
        // A missing file reads as a marker text, so a comparison fails with a readable message.
        return Platform::Files::ReadText(folder + "/" + _name).value_or("<missing>");
    }
    void Write(const std::string& _name, const std::string& _text) const {
        // ASSERT returns from this helper only: a failed write marks the test as failed, but its
        // body goes on.
        ASSERT_TRUE(Platform::Files::WriteText(folder + "/" + _name, _text));
    }
};

} // namespace

// The exact file layout, the float extremes of unbeaten bests included, read back as written.
TEST_F(ScenarioProgressFiles, RoundTripsWithTheFileLayout) {
    Platform::LogCapture capture;
    ScenarioProgress progress(Path());
    EXPECT_EQ(progress.data().version, 1);
    EXPECT_TRUE(progress.data().stages.empty());
    // Four kinds of record: won and lost, with lower and with higher results being better. A loss
    // has 0 stars and its value is ignored, which leaves the best at +Max or -Max.
    progress.Record(Stage("run_1"), 3, 41.5f, true);
    progress.Record(Stage("run_2"), 0, 0.0f, true);    // lost: best at the float extreme
    progress.Record(Stage("drift_1"), 0, 0.0f, false); // lost, higher is better
    progress.Record(Stage("drift_2"), 2, 2500.25f, false);
    progress.MarkRewarded(Category("runs", {}));
    progress.Save();

    // Fields and stages appear in a fixed order, the stages as they were first recorded.
    // 3.4028235e+38 has enough digits to read back as exactly the largest float, while 41.5 and
    // 2500.25 are exact in binary.
    const std::string text = R"({"version":1,"stages":[)"
                             R"({"id":"run_1","stars":3,"best":41.5,"plays":1},)"
                             R"({"id":"run_2","stars":0,"best":3.4028235e+38,"plays":1},)"
                             R"({"id":"drift_1","stars":0,"best":-3.4028235e+38,"plays":1},)"
                             R"({"id":"drift_2","stars":2,"best":2500.25,"plays":1}],)"
                             R"("rewardedCategories":["runs"]})";
    EXPECT_EQ(Read("scenarios.json"), text);
    // Saving writes ".tmp" and then renames it, so a finished save leaves none behind.
    EXPECT_FALSE(Platform::Files::Exists(Path() + ".tmp"));

    ScenarioProgress back(Path());
    ASSERT_EQ(back.data().stages.size(), 4u);
    EXPECT_EQ(back.Get(Stage("run_2"))->best, Max);
    EXPECT_EQ(back.Get(Stage("drift_1"))->best, -Max);
    EXPECT_EQ(back.Get(Stage("drift_2"))->best, 2500.25f);
    EXPECT_EQ(back.Stars(Stage("run_1")), 3);
    EXPECT_TRUE(back.WasRewarded(Category("runs", {})));
    // Saving what was just read must give the same text again, so repeated loading and saving does
    // not drift.
    back.Save();
    EXPECT_EQ(Read("scenarios.json"), text);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(Read("save.json"), SaveText);
}

// Stars and bests only improve; every finished attempt is a play.
TEST(ScenarioProgress, RecordKeepsTheBetterResult) {
    // One call of Record: what goes in, what it returns, and what the record holds afterwards.
    struct Attempt {
        int32_t stars;
        float value;
        int32_t returned; // the stars held before
        int32_t stars_after;
        float best_after;
    };
    struct Case {
        const char* name;
        bool lowerIsBetter;
        std::vector<Attempt> attempts;
    };
    // Stars and best improve apart from each other: 2 stars at 50 after 3 stars at 60 gives 3
    // stars and a best of 50. A loss with the value 5 does not replace 30, although 5 is lower.
    // Comparisons with NaN are false, so it cannot win in either direction. Stars are capped at 3.
    const Case cases[] = {
        {"lost first", true, {{0, 0.0f, 0, 0, Max}}},
        {"lost first, higher is better", false, {{0, 0.0f, 0, 0, -Max}}},
        {"3 then 2 stars", true, {{3, 60.0f, 0, 3, 60.0f}, {2, 50.0f, 3, 3, 50.0f}, {2, 70.0f, 3, 3, 50.0f}}},
        {"higher is better", false, {{1, 100.0f, 0, 1, 100.0f}, {3, 90.0f, 1, 3, 100.0f}, {2, 400.0f, 3, 3, 400.0f}}},
        {"a loss changes nothing", true, {{2, 30.0f, 0, 2, 30.0f}, {0, 0.0f, 2, 2, 30.0f}, {0, 5.0f, 2, 2, 30.0f}}},
        {"a NaN is never better", true, {{1, 30.0f, 0, 1, 30.0f}, {1, std::nanf(""), 1, 1, 30.0f}}},
        {"more than three stars", false, {{7, 1.0f, 0, 3, 1.0f}}},
    };
    for (const Case& c : cases) {
        // This path has no file, so the object starts empty. Save is not called, so the test works
        // in memory alone.
        ScenarioProgress progress("/nonexistent/scenarios.json");
        const ScenarioStage stage = Stage("s");
        int32_t plays = 0;
        for (const Attempt& a : c.attempts) {
            // The return value is the stars held before this attempt, from which a caller can tell
            // what was newly gained. The record is fetched again after each call, so no pointer is
            // held across a change.
            EXPECT_EQ(progress.Record(stage, a.stars, a.value, c.lowerIsBetter), a.returned) << c.name;
            ++plays;
            const ScenarioProgress::StageRecord* record = progress.Get(stage);
            ASSERT_NE(record, nullptr) << c.name;
            EXPECT_EQ(record->stars, a.stars_after) << c.name;
            EXPECT_EQ(record->best, a.best_after) << c.name;
            EXPECT_EQ(record->plays, plays) << c.name;
        }
        // Repeated attempts update the one record of the stage and do not append another.
        EXPECT_EQ(progress.data().stages.size(), 1u) << c.name;
    }
}

// A stage is unlocked when it is the first one or when the stage before it has a star. Indices run
// from 0 up to the number of stages, here 3, where the last index asks whether the final stage is
// done.
TEST(ScenarioProgress, UnlocksTotalsAndRewards) {
    ScenarioProgress progress("/nonexistent/scenarios.json");
    const ScenarioCategory category = Category("c", {"a", "b", "d"});
    EXPECT_TRUE(progress.IsUnlocked(category, 0));
    EXPECT_TRUE(progress.IsUnlocked(Category("empty", {}), 0));
    EXPECT_FALSE(progress.IsUnlocked(category, 1));
    EXPECT_FALSE(progress.IsUnlocked(category, -1));
    EXPECT_FALSE(progress.IsUnlocked(category, 4));
    // A stage never played has no record, so Get gives null, while Stars can be called without
    // that check and gives 0.
    EXPECT_EQ(progress.Get(category.stages[0]), nullptr);
    EXPECT_EQ(progress.Stars(category.stages[0]), 0);

    progress.Record(category.stages[0], 0, 0.0f, true); // a loss unlocks nothing
    EXPECT_FALSE(progress.IsUnlocked(category, 1));
    progress.Record(category.stages[0], 2, 10.0f, true);
    EXPECT_TRUE(progress.IsUnlocked(category, 1));
    EXPECT_FALSE(progress.IsUnlocked(category, 2));
    progress.Record(category.stages[1], 3, 10.0f, true);
    EXPECT_TRUE(progress.IsUnlocked(category, 2));
    EXPECT_FALSE(progress.IsUnlocked(category, 3));
    // Stars are summed over the category, 2 + 3, while Completed counts stages with at least one
    // star.
    EXPECT_EQ(progress.TotalStars(category), 5);
    EXPECT_EQ(progress.Completed(category), 2);
    EXPECT_FALSE(progress.IsComplete(category));
    progress.Record(category.stages[2], 1, 10.0f, true);
    EXPECT_TRUE(progress.IsComplete(category));
    EXPECT_TRUE(progress.IsUnlocked(category, 3)); // one past the last: the last is starred
    EXPECT_FALSE(progress.IsUnlocked(category, 4));
    // With no stages there is none left to finish, so an empty category counts as complete.
    EXPECT_TRUE(progress.IsComplete(Category("empty", {})));

    EXPECT_FALSE(progress.WasRewarded(category));
    progress.MarkRewarded(category);
    // Marking twice must leave a single entry in the list, as checked below.
    progress.MarkRewarded(category);
    EXPECT_TRUE(progress.WasRewarded(category));
    EXPECT_EQ(progress.data().rewardedCategories, (std::vector<std::string>{"c"}));
}

TEST_F(ScenarioProgressFiles, MissingFileIsEmptyWithoutAMessage) {
    Platform::LogCapture capture;
    // The shared object takes its path from the data folder, so the folder has to be set before
    // the first call; SetUp does that. No other test here uses instance(), because its state would
    // carry over from one to the next.
    ScenarioProgress& progress = ScenarioProgress::instance();
    EXPECT_EQ(&ScenarioProgress::instance(), &progress);
    EXPECT_EQ(progress.path(), Path());
    EXPECT_TRUE(progress.data().stages.empty());
    EXPECT_TRUE(capture.lines().empty());
    // Reading alone must not create the file.
    EXPECT_FALSE(Platform::Files::Exists(Path()));
}

// A damaged, truncated or hostile file starts fresh, is kept aside as it was,
// and the player's save is never touched.
TEST_F(ScenarioProgressFiles, DamagedFileStartsFreshAndIsKeptAside) {
    const std::string good =
        R"({"version":1,"stages":[{"id":"a","stars":3,"best":41.5,"plays":2}],"rewardedCategories":[]})";
    // Among these are a file cut in half, a root that is not an object, NaN, and values of the
    // wrong kind at several depths. The last is valid JSON behind 5 MiB of spaces, so only its
    // size sets it apart from a good file.
    const std::string cases[] = {
        "not json",
        good.substr(0, good.size() / 2),
        "",
        "[]",
        R"({"version":1,"stages":[{"id":"a","stars":NaN}]})",
        R"({"version":1,"stages":[{"id":"a","stars":"3"}]})",
        R"({"version":1,"stages":{"id":"a"}})",
        R"({"version":1,"stages":[{"id":7}]})",
        R"({"version":1,"rewardedCategories":[1]})",
        std::string(5u << 20, ' ') + good,
    };
    for (const std::string& text : cases) {
        // Shortened so that a failure does not print megabytes of text.
        const std::string label = text.substr(0, 60);
        Write("scenarios.json", text);
        // Removes the copy kept by the previous round, so the check below can pass only on what
        // this round set aside.
        std::filesystem::remove(Path() + ".bad");
        Platform::LogCapture capture;
        ScenarioProgress progress(Path());
        EXPECT_TRUE(progress.data().stages.empty()) << label;
        // At least one, because the JSON reader may add a warning of its own to the one checked
        // next.
        EXPECT_TRUE(capture.Count(Platform::LogLevel::Warning) >= 1) << label;
        EXPECT_TRUE(capture.Contains("[Scenarios] Could not read progress: ")) << label;
        EXPECT_EQ(Read("scenarios.json.bad"), text) << label;

        progress.Record(Stage("b"), 1, 5.0f, true);
        progress.Save();
        // Only the new record is there: nothing is carried over from a damaged file, not even from
        // its readable part.
        EXPECT_EQ(Read("scenarios.json"), R"({"version":1,"stages":[{"id":"b","stars":1,"best":5.0,"plays":1}],)"
                                          R"("rewardedCategories":[]})")
            << label;
        // Saving the fresh progress must not disturb the copy set aside.
        EXPECT_EQ(Read("scenarios.json.bad"), text) << label;
        EXPECT_EQ(Read("save.json"), SaveText) << label;
    }
}

// Values that parse but no save wrote: out-of-range numbers keep their
// defaults, stars and plays come into their ranges, and plays never overflow.
TEST_F(ScenarioProgressFiles, HostileValuesAreBroughtIntoRange) {
    // Two treatments meet here. Numbers too large for their type, such as 1e39 for a float, fall
    // back to the default and are named in the message. Numbers that fit but make no sense, such
    // as 99 or -2 stars and -5 plays, are clamped without a word. The missing reward list is
    // accepted as well.
    Write("scenarios.json", R"({"version":1e300,"stages":[)"
                            R"({"id":"huge","stars":1e300,"best":1e39,"plays":-5},)"
                            R"({"id":"many","stars":99,"best":-1e300,"plays":2147483647},)"
                            R"({"id":"negative","stars":-2,"best":3.5,"plays":3}]})");
    Platform::LogCapture capture;
    ScenarioProgress progress(Path());
    // One line covers the whole file. It names stages.best twice, once for "huge" and once for
    // "many".
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, "[Json] scenarios.json: no usable value for version, stages.stars, "
                                       "stages.best, stages.best; the defaults are kept");
    ASSERT_EQ(progress.data().stages.size(), 3u);
    const ScenarioProgress::StageRecord& huge = progress.data().stages[0];
    EXPECT_EQ(huge.stars, 0);
    EXPECT_EQ(huge.best, 0.0f);
    EXPECT_EQ(huge.plays, 0);
    EXPECT_EQ(progress.Stars(Stage("many")), 3);
    EXPECT_EQ(progress.Stars(Stage("negative")), 0);
    EXPECT_EQ(progress.data().version, 1);

    // "many" already holds the largest 32-bit count, so one more play must leave it there and not
    // wrap to a negative number.
    progress.Record(Stage("many"), 1, 1.0f, true);
    EXPECT_EQ(progress.Get(Stage("many"))->plays, std::numeric_limits<int32_t>::max());
    // The file could be parsed, so it is not treated as damaged and no copy is set aside.
    EXPECT_FALSE(Platform::Files::Exists(Path() + ".bad"));
}

// A crash between writing ".tmp" and the rename leaves only ".tmp": that write is the progress.
TEST_F(ScenarioProgressFiles, OnlyTheTemporaryFileIsRead) {
    {
        ScenarioProgress progress(Path());
        progress.Record(Stage("a"), 2, 12.0f, true);
        progress.Save();
    }
    // Recreates the state after an interrupted save: the complete text under the temporary name
    // and no main file.
    std::filesystem::rename(Path(), Path() + ".tmp");
    ScenarioProgress progress(Path());
    EXPECT_EQ(progress.Stars(Stage("a")), 2);
    // The next save brings the main file back and leaves no temporary one.
    progress.Save();
    EXPECT_FALSE(Platform::Files::Exists(Path() + ".tmp"));
    EXPECT_EQ(ScenarioProgress(Path()).Stars(Stage("a")), 2);

    // Beside a whole file, a left-over ".tmp" is ignored.
    Write("scenarios.json.tmp", R"({"version":1,"stages":[{"id":"a","stars":3}]})");
    // The left-over file claims 3 stars. Getting 2 proves that the main file was read.
    EXPECT_EQ(ScenarioProgress(Path()).Stars(Stage("a")), 2);
}

TEST_F(ScenarioProgressFiles, FailedWriteKeepsTheProgressInMemory) {
    // The parent folder does not exist and Save does not create it, so the write fails. That is
    // logged, and the recorded stars stay available for a later try.
    ScenarioProgress progress(folder + "/missing/scenarios.json");
    progress.Record(Stage("a"), 1, 3.0f, true);
    Platform::LogCapture capture;
    progress.Save();
    EXPECT_TRUE(capture.Contains("[Scenarios] Could not write progress: " + folder + "/missing/scenarios.json could not be replaced"));
    EXPECT_EQ(progress.Stars(Stage("a")), 1);
    ASSERT_TRUE(std::filesystem::create_directories(folder + "/missing"));
    // The same object saves again once the folder exists, so a failed write does not stop later
    // ones. The new object on the next line reads the result from disk.
    progress.Save();
    EXPECT_EQ(ScenarioProgress(folder + "/missing/scenarios.json").Stars(Stage("a")), 1);
}

// A damaged file that cannot be kept aside is never written over.
TEST_F(ScenarioProgressFiles, DamagedFileThatCannotBeKeptIsNotWrittenOver) {
    Write("scenarios.json", "{damaged");
    // A folder with something in it takes the ".bad" name, so the damaged file cannot be moved
    // there.
    std::filesystem::create_directories(Path() + ".bad/in-the-way");
    ScenarioProgress progress(Path());
    progress.Record(Stage("a"), 1, 3.0f, true);
    Platform::LogCapture capture;
    // Moving the damaged file aside comes before writing. Since that fails, Save reports it and
    // leaves the original as it is.
    progress.Save();
    EXPECT_TRUE(capture.Contains("[Scenarios] Could not write progress: the damaged " + Path() + " could not be kept aside"));
    EXPECT_EQ(Read("scenarios.json"), "{damaged");

    // With the name free again, the same object's next Save first sets the damaged file aside and
    // then writes the progress it kept in memory.
    std::filesystem::remove_all(Path() + ".bad");
    progress.Save();
    EXPECT_EQ(Read("scenarios.json.bad"), "{damaged");
    EXPECT_EQ(ScenarioProgress(Path()).Stars(Stage("a")), 1);
}

TEST_F(ScenarioProgressFiles, ResetSavesAnEmptyProgress) {
    ScenarioProgress progress(Path());
    progress.Record(Stage("a"), 3, 1.0f, true);
    progress.MarkRewarded(Category("c", {"a"}));
    progress.Save();
    // Reset clears stages and rewards and writes the file itself: the empty layout is on disk
    // although Save is not called after it.
    progress.Reset();
    EXPECT_TRUE(progress.data().stages.empty());
    EXPECT_EQ(Read("scenarios.json"), R"({"version":1,"stages":[],"rewardedCategories":[]})");
}
