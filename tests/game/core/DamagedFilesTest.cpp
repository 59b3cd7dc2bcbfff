#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "../../platform/OddFiles.h"
#include "CoreTestSupport.h"
#include "game/core/save/SaveIntegrity.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/SettingsService.h"
#include "game/core/services/Wallet.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Preferences.h"

using namespace Bentfold;
using Platform::LogCapture;
using Platform::LogLevel;

namespace {

// Odd values and odd files around a player's progress: each case ends with the
// coins and the cars still there at the next start, or in a copy the log names.
class DamagedFiles : public CoreTest::Fixture {
protected:
    std::unique_ptr<SaveService> save;
    std::unique_ptr<Wallet> wallet;

    void TearDown() override {
        wallet.reset();
        save.reset();
        CoreTest::Fixture::TearDown();
    }

    // One start of the game: the preference store read again, the save loaded and a wallet over it.
    bool Start() {
        wallet.reset();
        UsePrefs(folder + "/prefs.json");
        save = std::make_unique<SaveService>(folder);
        const bool read = save->Load();
        wallet = std::make_unique<Wallet>(*save);
        return read;
    }

    // A player with 5000 coins and a pickup, written.
    void Progress() {
        Start();
        wallet->Grant(5000);
        save->data().vehicles.push_back(
            VehicleSave{"pickup", "long", 2, -1, "matte", "FF8800", "112233", {"matte"}, {}, {}});
        save->data().selectedVehicle = "pickup";
        save->Write();
        ASSERT_FALSE(save->dirty());
    }

    void ExpectProgress(const char* _what) {
        EXPECT_FALSE(save->tampered()) << _what;
        EXPECT_EQ(wallet->coins(), 5000) << _what;
        EXPECT_TRUE(save->data().Owns("pickup")) << _what;
        EXPECT_EQ(save->data().selectedVehicle, "pickup") << _what;
    }

    // The JSON text signed as this install signs it.
    void WriteSigned(const std::string& _json) { WriteSave(_json + "\n#" + SaveIntegrity::Sign(_json)); }
};

} // namespace

TEST_F(DamagedFiles, ValuesWithoutAFiniteFormAreWrittenReadably) {
    Progress();
    save->data().stats.totalDistanceKm = std::numeric_limits<float>::quiet_NaN();
    save->data().stats.bestSpeedKmh = std::numeric_limits<float>::infinity();
    save->data().settings.renderScale = -std::numeric_limits<float>::infinity();
    save->data().settings.fov = std::numeric_limits<float>::quiet_NaN();
    save->Write();
    EXPECT_EQ(ReadSave().find("null"), std::string::npos);

    LogCapture capture;
    EXPECT_TRUE(Start());
    ExpectProgress("after a write of non-finite values");
    EXPECT_EQ(save->data().stats.totalDistanceKm, 0.0f);
    EXPECT_EQ(save->data().stats.bestSpeedKmh, 0.0f);
    EXPECT_EQ(save->data().settings.renderScale, 0.75f);
    EXPECT_EQ(save->data().settings.fov, 62.0f);
    EXPECT_TRUE(capture.lines().empty());
}

// Files an earlier build wrote with null in them, or with a float too large for
// its field, load with the defaults in those places and everything else intact.
TEST_F(DamagedFiles, NullAndOutOfRangeFloatsInTheFileKeepTheirDefaults) {
    Progress();
    std::string json = ReadSave().substr(0, ReadSave().rfind("\n#"));
    json.replace(json.find(R"("renderScale":0.75)"), 18, R"("renderScale":1e39)");
    json.replace(json.find(R"("totalDistanceKm":0.0)"), 21, R"("totalDistanceKm":null)");
    WriteSigned(json);

    LogCapture capture;
    EXPECT_TRUE(Start());
    ExpectProgress("null and 1e39 in the file");
    EXPECT_EQ(save->data().settings.renderScale, 0.75f);
    EXPECT_EQ(save->data().stats.totalDistanceKm, 0.0f);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(
        capture.lines()[0].text,
        "[Json] save.json: no usable value for settings.renderScale, stats.totalDistanceKm; the defaults are kept");
}

TEST_F(DamagedFiles, CoinsBeyondTheIntegerRangeReadAsNoneAndTheCarsStay) {
    for (const char* coins : {"1e30", "9223372036854775808", "-1e19"}) {
        WriteSigned(std::string(R"({"version":2,"coins":)") + coins +
                    R"(,"selectedVehicle":"pickup","vehicles":[{"id":"pickup"}]})");
        LogCapture capture;
        EXPECT_TRUE(Start()) << coins;
        EXPECT_EQ(wallet->coins(), 0) << coins;
        EXPECT_TRUE(save->data().Owns("pickup")) << coins;
        EXPECT_TRUE(capture.Contains("[Json] save.json: no usable value for coins")) << coins;
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << coins;
    }
}

TEST_F(DamagedFiles, AQualityLevelBeyondThe32BitRangeKeepsTheDefault) {
    WriteSigned(R"({"version":2,"settings":{"quality":4294967296,"frameRate":-4294967235}})");
    EXPECT_TRUE(Start());
    EXPECT_EQ(save->data().settings.quality, 1);
    EXPECT_EQ(save->data().settings.frameRate, 60);
    EXPECT_EQ(SettingsService(*save).quality(), QualityTier::Medium);
}

// The preference store that holds the install part of the signing key was torn
// by a crash: its previous good copy still has the install part, so the save
// verifies and the wallet keeps the coins.
TEST_F(DamagedFiles, ATornPreferenceFileKeepsTheSaveTrusted) {
    Progress();
    const std::string prefsPath = folder + "/prefs.json";
    const std::string whole = Platform::Files::ReadText(prefsPath).value();
    for (size_t keep : {whole.size() / 2, size_t(1), size_t(0)}) {
        ASSERT_TRUE(Platform::Files::WriteText(prefsPath, whole.substr(0, keep)));
        LogCapture capture;
        EXPECT_TRUE(Start());
        ExpectProgress("torn preferences");
        EXPECT_FALSE(capture.Contains("[Wallet]")) << keep;
        save->MarkDirty();
        save->Flush();
    }
    EXPECT_TRUE(Start());
    ExpectProgress("after the store was written again");
}

// A save folder where the save should be cannot be copied, so it is moved aside
// whole, and the new save goes in its place.
TEST_F(DamagedFiles, ASaveThatIsAFolderIsMovedAside) {
    std::filesystem::create_directories(SavePath() + "/inner");
    Platform::Files::WriteText(SavePath() + "/inner/a", "keep");
    LogCapture capture;
    EXPECT_FALSE(Start());
    EXPECT_TRUE(capture.Contains("[Save] Could not read " + SavePath()));
    EXPECT_TRUE(capture.Contains("[Save] Moved the unreadable save aside to " + SavePath() + ".bad"));
    EXPECT_EQ(Platform::Files::ReadText(SavePath() + ".bad/inner/a").value_or(""), "keep");
    wallet->Grant(10);
    save->Write();
    EXPECT_FALSE(save->dirty());
    EXPECT_TRUE(Start());
    EXPECT_EQ(wallet->coins(), 10);
}

// A save the game may not read (a restore from a backup under another user):
// moved aside by name when it cannot be copied, so its coins and cars are kept
// in the copy the log names; when it cannot be moved either, nothing writes
// over it and the game goes on with the save left dirty.
TEST_F(DamagedFiles, AnUnreadableSaveIsNeverWrittenOver) {
    if (!OddFiles::CanLockFiles()) GTEST_SKIP() << OddFiles::CannotLockFiles;
    Progress();
    const std::string progress = ReadSave();
    OddFiles::OpenToEveryone(folder);
    std::error_code missing;
    std::filesystem::permissions(folder + "/prefs.json", std::filesystem::perms::all, missing);
    std::filesystem::permissions(folder + "/prefs.json.bak", std::filesystem::perms::all, missing);
    std::filesystem::permissions(SavePath(), std::filesystem::perms::none);

    EXPECT_EQ(OddFiles::AsUnprivileged([&] {
                  std::string problems;
                  if (Platform::Files::ReadText(SavePath())) return std::string("the save could be read\n");
                  LogCapture capture;
                  if (Start()) problems += "Load read a save\n";
                  if (!capture.Contains("[Save] Moved the unreadable save aside to " + SavePath() + ".bad"))
                      problems += "the log does not name the moved-aside copy\n";
                  wallet->Grant(7);
                  save->Write();
                  if (save->dirty()) problems += "the new save was not written\n";
                  return problems;
              }),
              "");
    // The player (or support) puts the kept copy back: everything is there.
    std::filesystem::permissions(SavePath() + ".bad", std::filesystem::perms::owner_read);
    EXPECT_EQ(Platform::Files::ReadText(SavePath() + ".bad").value_or("<none>"), progress);
    std::filesystem::rename(SavePath() + ".bad", SavePath());
    EXPECT_TRUE(Start());
    ExpectProgress("the moved-aside copy put back");

    // Now neither a copy nor a move works: a folder with something in it holds the ".bad" name.
    std::filesystem::create_directories(SavePath() + ".bad/taken");
    std::filesystem::permissions(SavePath(), std::filesystem::perms::none);
    EXPECT_EQ(OddFiles::AsUnprivileged([&] {
                  std::string problems;
                  LogCapture capture;
                  if (Start()) problems += "Load read a save\n";
                  wallet->Grant(7);
                  save->MarkDirty();
                  save->Flush();
                  save->Write();
                  if (!save->dirty()) problems += "the save is not dirty\n";
                  if (capture.Count(LogLevel::Error) != 1)
                      problems += std::to_string(capture.Count(LogLevel::Error)) + " error lines\n";
                  if (!capture.Contains("[Save] Could not keep the unreadable save " + SavePath() +
                                        " aside; it will not be written over"))
                      problems += "no error line about the kept save\n";
                  return problems;
              }),
              "");
    std::filesystem::permissions(SavePath(), std::filesystem::perms::owner_read);
    EXPECT_EQ(Platform::Files::ReadText(SavePath()).value_or("<none>"), progress);
    EXPECT_TRUE(Start());
    ExpectProgress("a save that could not be moved");
}

// Load, Write and Flush promise to log and go on: the save or the preference
// store as a folder, missing, without permission or under a file.
TEST_F(DamagedFiles, TheSaveServiceMeetsOddFilesWithoutThrowing) {
    Progress();
    const std::string progress = ReadSave();
    OddFiles::OpenToEveryone(folder);
    for (const char* file : {"save.json", "prefs.json"}) {
        for (const OddFiles::Kind kind : OddFiles::Kinds()) {
            const std::string what = std::string(file) + " as " + OddFiles::Name(kind);
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            OddFiles::OpenToEveryone(folder);
            const std::string path = OddFiles::Make(kind, folder, file, progress);
            const std::string report = OddFiles::AsUnprivileged([&] {
                try {
                    LogCapture quiet;
                    wallet.reset();
                    if (std::string(file) == "prefs.json") {
                        UsePrefs(path);
                    }
                    save = std::make_unique<SaveService>(
                        kind == OddFiles::Kind::UnderAFile && std::string(file) == "save.json" ? folder + "/blocker"
                                                                                               : folder);
                    save->Load();
                    wallet = std::make_unique<Wallet>(*save);
                    wallet->Grant(3);
                    save->Flush();
                    save->Write();
                    save->Load();
                } catch (const std::exception& e) {
                    return what + " threw: " + e.what();
                }
                return std::string();
            });
            EXPECT_EQ(report, "") << what;
        }
    }
}
