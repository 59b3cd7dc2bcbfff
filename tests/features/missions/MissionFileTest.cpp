#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "MissionsTestSupport.h"
#include "features/missions/MissionFile.h"
#include "features/missions/MissionService.h"
#include "game/core/services/GameEvents.h"
#include "platform/base/Log.h"

using namespace Bentfold;
using namespace Bentfold::Missions;
using Platform::LogCapture;

namespace {

class MissionsFile : public MissionsTest::Fixture {
protected:
    // Some progress of every kind, written: a daily and an achievement claimed,
    // coins in the wallet and the save written.
    void Progress() {
        GameEvents::RunProgress(12, 130, 2.5f);
        GameEvents::RunFinished(12, 130, 2.5f, 0);
        ASSERT_TRUE(MissionService::Claim(Mission("a_DriveKm_0"), 1));
        ASSERT_TRUE(Platform::Files::Exists(MissionsPath()));
    }

    // The missions as the next start finds them: nothing of the old state.
    void ExpectFresh(const std::string& _what) {
        EXPECT_EQ(MissionService::Progress(Mission("a_DriveKm_1")), 0) << _what;
        EXPECT_FALSE(MissionService::IsClaimed(Mission("a_DriveKm_0"))) << _what;
        EXPECT_EQ(MissionService::dailies().size(), 3u) << _what;
    }
};

} // namespace

// The file is the compact record, fields in order, and it reads back whole.
TEST_F(MissionsFile, TheFileRoundTrips) {
    GameEvents::RunProgress(2.5f, 0, 0);
    GameEvents::VehiclePainted("pickup");
    const std::string dailies = StoredMissions()["dailies"].dump();
    EXPECT_EQ(ReadMissions(), R"({"version":1,"day":"20240314","dailies":)" + dailies +
                                  R"(,"dayCounters":[{"key":"DriveKm","value":2.5},{"key":"TopSpeed","value":0.0},)"
                                  R"({"key":"LongestAir","value":0.0},{"key":"Paints","value":1.0}],)"
                                  R"("counters":[{"key":"DriveKm","value":2.5},{"key":"TopSpeed","value":0.0},)"
                                  R"({"key":"LongestAir","value":0.0},{"key":"Paints","value":1.0}],"claimed":[]})");
    const std::string written = ReadMissions();
    Restart();
    MissionService::Save();
    EXPECT_EQ(ReadMissions(), written);
    EXPECT_FALSE(Platform::Files::Exists(MissionsPath() + ".tmp"));
}

TEST_F(MissionsFile, NoFileStartsFreshWithoutAWord) {
    LogCapture capture;
    ExpectFresh("no file");
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 0);
    EXPECT_FALSE(Platform::Files::Exists(MissionsPath()));
}

// A write that stopped after the old file was removed but before its ".tmp"
// was moved into place leaves the ".tmp" as the only copy: it is read.
TEST_F(MissionsFile, TheTmpIsReadWhenItIsTheOnlyCopy) {
    Progress();
    std::filesystem::rename(MissionsPath(), MissionsPath() + ".tmp");
    Restart();
    EXPECT_TRUE(MissionService::IsClaimed(Mission("a_DriveKm_0")));
    EXPECT_EQ(MissionService::Progress(Mission("a_DriveKm_1")), 12);
    MissionService::Save();
    EXPECT_TRUE(Platform::Files::Exists(MissionsPath()));
    EXPECT_FALSE(Platform::Files::Exists(MissionsPath() + ".tmp"));

    // Beside a whole file, a torn ".tmp" of a write that never finished is ignored.
    WriteMissions(ReadMissions());
    ASSERT_TRUE(Platform::Files::WriteText(MissionsPath() + ".tmp", R"({"version":1,"da)"));
    Restart();
    EXPECT_TRUE(MissionService::IsClaimed(Mission("a_DriveKm_0")));
}

// Damaged, truncated or hostile files: each starts fresh with one warning, is
// kept aside as it was, and leaves the save and the coins alone; the next
// write makes a good file again.
TEST_F(MissionsFile, ADamagedFileStartsFreshAndIsKeptAside) {
    Progress();
    const std::string good = ReadMissions();
    const int64_t coins = wallet->coins();
    ASSERT_GT(coins, 0);
    const std::string saveText = ReadSave();
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"not JSON", "missions, but not as you know them"},
        {"binary", std::string("\x00\xFF\xFE{\x01", 5)},
        {"NaN", R"({"version":1,"counters":[{"key":"DriveKm","value":NaN}]})"},
        {"Infinity", R"({"version":1,"counters":[{"key":"DriveKm","value":Infinity}]})"},
        {"a number beyond any double", R"({"version":1,"counters":[{"key":"DriveKm","value":1e400}]})"},
        {"an array", "[1,2,3]"},
        {"a day of the wrong type", R"({"version":1,"day":20240314})"},
        {"dailies of the wrong type", R"({"version":1,"dailies":"d_km5"})"},
        {"a value of the wrong type", R"({"version":1,"counters":[{"key":"DriveKm","value":"12"}]})"},
        {"a key of the wrong type", R"({"version":1,"counters":[{"key":7,"value":12}]})"},
        {"counters as an object", R"({"version":1,"counters":{"DriveKm":12}})"},
        {"claims of the wrong type", R"({"version":1,"claimed":[1,2]})"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
        {"50 MB", "{\"version\":1,\"day\":\"" + std::string(50u << 20, '9') + "\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteMissions(c.text);
        std::filesystem::remove(MissionsPath() + ".bad");
        LogCapture capture;
        Restart();
        ExpectFresh(c.what);
        EXPECT_TRUE(capture.Contains("[Missions] Could not read: ")) << c.what;
        EXPECT_EQ(Platform::Files::ReadText(MissionsPath() + ".bad").value_or("<none>").size(), c.text.size());
        EXPECT_EQ(wallet->coins(), coins);
        EXPECT_EQ(ReadSave(), saveText);

        GameEvents::VehicleTuned("pickup");
        EXPECT_EQ(Stored("counters", "Tunes"), 1);
        EXPECT_EQ(Platform::Files::ReadText(MissionsPath() + ".bad").value_or("<none>").size(), c.text.size());
    }
}

// Numbers no field can hold keep the field's default, with one warning; the
// rest of the file stands. What is no part of the game's state is dropped:
// entries of unknown metrics, repeated entries (the first counts), claims of
// missions that do not exist.
TEST_F(MissionsFile, ValuesOutOfRangeAndUnknownEntries) {
    WriteMissions(R"({"version":1e20,"day":"20240314","dailies":["d_km5","d_speed120","d_air2"],)"
                  R"("dayCounters":[{"key":"DriveKm","value":1e39},{"key":"TopSpeed","value":-1e300}],)"
                  R"("counters":[{"key":"DriveKm","value":3},{"key":"DriveKm","value":900},)"
                  R"({"key":"Warp","value":5},{"key":"Runs","value":-1e39},{"key":"TopSpeed","value":null}],)"
                  R"("claimed":["a_DriveKm_0","a_DriveKm_0","a_Warp_0","d_km5"],"extra":{"x":1}})");
    LogCapture capture;
    Restart();
    EXPECT_EQ(MissionService::dailies().size(), 3u);
    EXPECT_EQ(MissionService::Progress(Mission("d_km5")), 0);
    EXPECT_EQ(MissionService::Progress(Mission("d_speed120")), 0);
    EXPECT_EQ(MissionService::Progress(Mission("a_DriveKm_1")), 3);
    EXPECT_EQ(MissionService::Progress(Mission("a_Runs_0")), 0);
    EXPECT_TRUE(MissionService::IsClaimed(Mission("a_DriveKm_0")));
    EXPECT_TRUE(MissionService::IsClaimed(Mission("d_km5")));
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 1);
    EXPECT_FALSE(capture.Contains("[Missions] Could not read"));
    EXPECT_FALSE(Platform::Files::Exists(MissionsPath() + ".bad"));

    MissionService::Save();
    const nlohmann::json stored = StoredMissions();
    EXPECT_EQ(stored["version"], 1);
    EXPECT_EQ(stored["claimed"], nlohmann::json::parse(R"(["a_DriveKm_0","d_km5"])"));
    EXPECT_EQ(stored["counters"].size(), 3u);
    EXPECT_FALSE(stored.contains("extra"));
    EXPECT_EQ(ReadMissions().find("null"), std::string::npos);
}

// Counters stay finite however large they grow, so the file always reads back.
TEST_F(MissionsFile, CountersStayFinite) {
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    WriteMissions(R"({"version":1,"counters":[{"key":"DriveKm","value":3e38}]})");
    Restart();
    GameEvents::RunProgress(3e38f, std::numeric_limits<float>::quiet_NaN(), infinity);
    GameEvents::RunProgress(infinity, 0, 0);
    GameEvents::CoinsEarned(std::numeric_limits<int64_t>::max());
    GameEvents::RunFinished(0, 0, 0, 0);
    EXPECT_EQ(Stored("counters", "DriveKm"), largest);
    EXPECT_EQ(Stored("counters", "TopSpeed"), 0);
    EXPECT_EQ(Stored("counters", "LongestAir"), 0);
    EXPECT_EQ(Stored("counters", "CoinsEarned"), float(std::numeric_limits<int64_t>::max()));
    Restart();
    EXPECT_EQ(MissionService::Progress(Mission("a_DriveKm_2")), largest);
}

// A write that fails keeps the old file and the state dirty, with one warning;
// the next flush writes it.
TEST_F(MissionsFile, AFailedWriteKeepsTheOldFileAndStaysDirty) {
    Progress();
    const std::string before = ReadMissions();
    std::filesystem::create_directories(MissionsPath() + ".tmp/inside");
    LogCapture capture;
    GameEvents::VehiclePainted("pickup");
    EXPECT_TRUE(capture.Contains("[Missions] Could not write: "));
    EXPECT_EQ(ReadMissions(), before);
    std::filesystem::remove_all(MissionsPath() + ".tmp");
    MissionService::FlushIfDirty();
    EXPECT_EQ(Stored("counters", "Paints"), 1);
}

// A damaged file that can be neither copied nor moved aside is never written over.
TEST_F(MissionsFile, ADamagedFileThatCannotBeKeptIsNotWrittenOver) {
    std::filesystem::create_directories(MissionsPath() + "/inner");
    std::filesystem::create_directories(MissionsPath() + ".bad/taken");
    LogCapture capture;
    Restart();
    ExpectFresh("a folder in the way");
    GameEvents::VehiclePainted("pickup");
    EXPECT_TRUE(
        capture.Contains("[Missions] Could not write: the damaged " + MissionsPath() + " could not be kept aside"));
    EXPECT_TRUE(std::filesystem::is_directory(MissionsPath() + "/inner"));

    // Once the way is clear the folder is moved aside and the state written.
    std::filesystem::remove_all(MissionsPath() + ".bad");
    MissionService::FlushIfDirty();
    EXPECT_TRUE(std::filesystem::is_directory(MissionsPath() + ".bad/inner"));
    EXPECT_EQ(Stored("counters", "Paints"), 1);
}

// Damaged missions never touch the player's save or coins, and claims go on.
TEST_F(MissionsFile, ADamagedFileLeavesTheSaveAndTheCoins) {
    wallet->Grant(5000);
    save->Write();
    WriteMissions(R"({"version":1,"counters":[{"key":"DriveKm","value":)");
    Restart();
    EXPECT_EQ(wallet->coins(), 5000);
    GameEvents::RunProgress(10, 0, 0);
    ASSERT_TRUE(MissionService::Claim(Mission("a_DriveKm_0"), 1));
    Restart();
    EXPECT_EQ(wallet->coins(), 7500);
    EXPECT_TRUE(MissionService::IsClaimed(Mission("a_DriveKm_0")));
}
