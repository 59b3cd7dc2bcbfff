/*
 * Checks how SaveService keeps a save on disk: compact JSON, a marker made of a line feed and '#',
 * then a Base64 signature from SaveIntegrity, whose key includes an install part held in the
 * preferences. The cases put a file in the folder, through a service or as raw text, load it with
 * a fresh service and look at the data, the tampered flag and the log. A file that parses but
 * fails its signature is used and flagged; one that does not parse is copied to ".bad" and a new
 * save starts, unflagged. A service writes nothing until it has loaded once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "game/core/save/SaveIntegrity.h"
#include "game/core/save/SaveService.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/files/Files.h"
#include "platform/json/Json.h"

using namespace Bentfold;
using Platform::LogCapture;
using Platform::LogLevel;

namespace {

// Compared byte for byte, so key order, float text and defaults all count. A new field or a
// changed default needs an edit here and a newly worked out signature in
// SigningKeyStaysTheSameAcrossBuilds.
constexpr const char* NewSaveJson =
    R"({"version":2,"coins":0,"selectedVehicle":"","selectedMap":"","vehicles":[],)"
    R"("settings":{"quality":1,"masterVolume":1.0,"musicVolume":0.6,"effectsVolume":1.0,"controls":0,)"
    R"("steeringSensitivity":1.0,"language":"","skidMarks":true,"engineDamage":true,"vibration":true,)"
    R"("showFps":false,"frameRate":60,"shadows":false,"renderScale":0.75,"bloom":false,"grass":false,"fov":62.0},)"
    R"("stats":{"totalDistanceKm":0.0,"bestSpeedKmh":0.0,"longestAirSeconds":0.0,"sessions":0,"coinsEarned":0},)"
    R"("online":{"nickname":"","servers":[],"server":0,"roomName":"","map":"","maxPlayers":4,"isPublic":true,)"
    R"("helpSeen":false},"ads":{"day":"","multiplied":0,"bonuses":0},"ledger":{"granted":0,"earned":0,"spent":0}})";

constexpr const char* TamperedWarning = "[Save] The save file does not match its signature.";

// The helpers build a new SaveService per call on the same folder, so a value can pass from one to
// the next only through the save file and the preferences.
class Save : public CoreTest::Fixture {
protected:
    // A save written on this install and its file text.
    std::string WriteSigned(const std::string& _map = "desert") {
        SaveService save(folder);
        // Write refuses to work before a Load. The result is ignored, since a missing file gives
        // false and still leaves a new save to write.
        save.Load();
        save.data().selectedMap = _map;
        save.Write();
        return ReadSave();
    }

    // Loads the file with a new service; gives it for inspection.
    std::unique_ptr<SaveService> Loaded(bool _expectRead = true) {
        auto save = std::make_unique<SaveService>(folder);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(save->Load(), _expectRead);
        return save;
    }

    // Cuts at the last marker, as the service does. For "{}\n#abc" this gives "{}", and the
    // signature starts 2 characters further on. Text without a marker comes back whole, because
    // substr takes npos as "to the end".
    std::string JsonPart(const std::string& _file) const { return _file.substr(0, _file.rfind("\n#")); }
};

} // namespace

TEST_F(Save, FileIsCompactJsonInKeyOrderThenMarkerAndSignature) {
    SaveService save(folder);
    LogCapture capture;
    EXPECT_FALSE(save.Load()); // no file: a new save, silently
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_FALSE(save.tampered());
    save.Write();

    const std::string file = ReadSave();
    const std::string prefix = std::string(NewSaveJson) + "\n#";
    ASSERT_EQ(file.substr(0, prefix.size()), prefix);
    const std::string signature = file.substr(prefix.size());
    // Base64 turns 3 bytes into 4 characters, so 32 bytes need 11 groups, which is 44 characters.
    EXPECT_EQ(signature.size(), 44u);
    EXPECT_EQ(signature.back(), '='); // 32 bytes: one padding character, and no line feed after it
    EXPECT_EQ(Platform::Crypto::Base64Decode(signature)->size(), 32u);
    EXPECT_EQ(signature, SaveIntegrity::Sign(NewSaveJson));
    // The text goes to this temporary file first, and a finished write must not leave it behind.
    EXPECT_FALSE(Platform::Files::Exists(SavePath() + ".tmp"));

    // The install part: 16 random bytes in the preference store, saved at once.
    Platform::Preferences stored(folder + "/prefs.json");
    // The second Preferences object reads the file, so a value held only in the memory of the
    // first would not be found.
    EXPECT_EQ(Platform::Crypto::Base64Decode(stored.GetString(SaveIntegrity::InstallPref))->size(), 16u);
    // Records that this install has written a signed save. From then on an unsigned version 1 file
    // counts as tampered.
    EXPECT_EQ(stored.GetInt(SaveService::SignedPref), 1);
    EXPECT_TRUE(capture.lines().empty());

    auto again = Loaded();
    EXPECT_FALSE(again->tampered());
    // Writing the loaded data out again gives the same text, so no field is lost or changed on the
    // way.
    EXPECT_EQ(Platform::Json::Write(again->data()), NewSaveJson);
}

TEST_F(Save, ValuesRoundTripAndVehiclesAreFoundById) {
    {
        // The block ends this service before the file is read again, so the values checked below
        // come from disk.
        SaveService save(folder);
        save.Load();
        SaveData& data = save.data();
        data.selectedVehicle = "pickup";
        data.vehicles.push_back(
            VehicleSave{"pickup", "long", 2, -1, "matte", "FF8800", "112233", {"matte"}, {"long:1"}, {}});
        // Differs from the first id only in case: ids are matched exactly, and the lookup of
        // "pick" below shows that a beginning is not enough.
        data.vehicles.push_back(VehicleSave{"Pickup", "", -1, 0, "", "", "", {}, {}, {"short:2"}});
        data.settings.language = "Russian";
        data.settings.renderScale = 0.8f;
        data.stats.totalDistanceKm = 12.3f;
        data.online.servers = {"relay.example:9060"};
        data.ads = AdsSave{"20240501", 1, 2};
        save.Write();
        // Widened to double, 0.8f would print as 0.800000011920929.
        EXPECT_NE(ReadSave().find(R"("renderScale":0.8,)"), std::string::npos); // floats as their shortest text
    }
    auto save = Loaded();
    const SaveData& data = save->data();
    EXPECT_FALSE(save->tampered());
    // Stops the test here if a vehicle is missing, since the GetVehicle results below are used
    // without a null check.
    ASSERT_EQ(data.vehicles.size(), 2u);
    EXPECT_EQ(data.GetVehicle("pickup")->ownedEngines, std::vector<std::string>{"long:1"});
    EXPECT_EQ(data.GetVehicle("Pickup")->ownedWheelSets, std::vector<std::string>{"short:2"});
    EXPECT_EQ(data.GetVehicle("pick"), nullptr);
    EXPECT_TRUE(data.Owns("pickup"));
    // A new save has an empty selectedVehicle, which must not pass for an owned one.
    EXPECT_FALSE(data.Owns(""));
    EXPECT_EQ(data.settings.language, "Russian");
    EXPECT_FLOAT_EQ(data.settings.renderScale, 0.8f);
    EXPECT_FLOAT_EQ(data.stats.totalDistanceKm, 12.3f);
    EXPECT_EQ(data.online.servers, std::vector<std::string>{"relay.example:9060"});
    EXPECT_EQ(data.ads.day, "20240501");
    EXPECT_EQ(data.ads.bonuses, 2);
}

// The game part of the key is compiled in; a change to it would turn every save ever written into a tampered one.
// The expected texts are HMAC-SHA256 under the 48 table bytes followed by the bytes 0..15, worked out apart.
TEST_F(Save, SigningKeyStaysTheSameAcrossBuilds) {
    std::vector<uint8_t> install(16);
    for (size_t i = 0; i < install.size(); ++i) install[i] = uint8_t(i);
    // Sign takes the install part from the preferences, as Base64. Fixing it makes the signatures
    // repeatable, where a new install would draw random bytes.
    prefs->SetString(SaveIntegrity::InstallPref, Platform::Crypto::Base64Encode(install));
    EXPECT_EQ(SaveIntegrity::Sign("{}"), "g/MEPGyqMfIjGKOFHImhFsHT+PKsGouvE0wpTYyZc1k=");
    // Depends on NewSaveJson as well as on the key. If this line alone fails, the default save has
    // changed; if the "{}" line fails too, the key or the way of signing has.
    EXPECT_EQ(SaveIntegrity::Sign(NewSaveJson), "o2Pc1o3numJgc3WGHH++5tD1Kx7VhWU8azEhrjU3c5M=");
}

TEST_F(Save, VerifyNeedsASignature) {
    // An empty signature fails even for empty text, though empty text can be signed, as the third
    // check shows.
    EXPECT_FALSE(SaveIntegrity::Verify("", ""));
    EXPECT_FALSE(SaveIntegrity::Verify("{}", ""));
    EXPECT_TRUE(SaveIntegrity::Verify("", SaveIntegrity::Sign("")));
    EXPECT_TRUE(SaveIntegrity::Verify("{}", SaveIntegrity::Sign("{}")));
    // The signature covers the bytes and not the parsed values, so one added space breaks it.
    EXPECT_FALSE(SaveIntegrity::Verify("{} ", SaveIntegrity::Sign("{}")));
    const std::string upper = SaveIntegrity::Sign("{}");
    std::string changed = upper;
    // Picks a character that surely differs: putting 'A' everywhere would change nothing in a
    // signature that already starts with 'A'. The text stays valid Base64, so it is the comparison
    // that fails and not the decoding.
    changed[0] = changed[0] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(SaveIntegrity::Verify("{}", changed));
}

TEST_F(Save, AHandEditedSaveLoadsAsTamperedButIsUsed) {
    std::string file = WriteSigned("desert");
    const size_t at = file.find("desert");
    // Both names have 6 characters, so the JSON stays well formed and only the signature stops
    // matching.
    file.replace(at, 6, "canyon");
    WriteSave(file);
    // Starts after the signed write, so the one line expected below comes from the load.
    LogCapture capture;
    auto save = Loaded();
    EXPECT_TRUE(save->tampered());
    EXPECT_EQ(save->data().selectedMap, "canyon"); // used as read
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, TamperedWarning);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
}

TEST_F(Save, WhiteSpaceAroundTheSignatureIsIgnored) {
    const std::string file = WriteSigned();
    const std::string json = JsonPart(file);
    const std::string signature = file.substr(json.size() + 2);
    for (const std::string suffix : {" ", "\n", "\r\n", "  \t\n "}) {
        // The suffixes hold line feeds but no '#', so the last marker is still the real one.
        WriteSave(json + "\n#" + signature + suffix);
        EXPECT_FALSE(Loaded()->tampered()) << "suffix " << testing::PrintToString(suffix);
        WriteSave(json + "\n# " + signature + suffix);
        EXPECT_FALSE(Loaded()->tampered()) << "leading space, suffix " << testing::PrintToString(suffix);
    }
}

// Of these rows just the first passes: version 1, no marker at all, and no signed write on this
// install. A marker with nothing after it already asks for a signature.
TEST_F(Save, SignatureCheckConditions) {
    struct Case {
        const char* name;
        std::string text;
        bool signedBefore;
        bool tampered;
    };
    const std::string v1 = R"({"version":1,"coins":100,"selectedMap":"desert"})";
    // A missing key keeps its default, and the default version is 2, so leaving the version out
    // does not make a file count as an old one.
    const std::string noVersion = R"({"coins":100})";
    const Case cases[] = {
        {"unsigned version 1 on a fresh install", v1, false, false},
        {"unsigned version 1 after a signed write", v1, true, true},
        {"unsigned version 2", R"({"version":2,"coins":100})", false, true},
        {"missing version reads as 2", noVersion, false, true},
        {"version 1 with an empty signature", v1 + "\n#", false, true},
        {"version 1 with a wrong signature", v1 + "\n#AAAA", false, true},
    };
    for (const Case& c : cases) {
        // Set again for each row, as the second row turns it on.
        prefs->SetInt(SaveService::SignedPref, c.signedBefore ? 1 : 0);
        // A well-formed part of 16 bytes, so that the outcome depends on the signature and not on
        // a damaged install part.
        prefs->SetString(SaveIntegrity::InstallPref, Platform::Crypto::Base64Encode(std::vector<uint8_t>(16, 7)));
        WriteSave(c.text);
        LogCapture capture;
        auto save = Loaded();
        EXPECT_EQ(save->tampered(), c.tampered) << c.name;
        EXPECT_EQ(capture.Contains(TamperedWarning), c.tampered) << c.name;
        // The coins are taken over whether the row is tampered or not.
        EXPECT_EQ(save->data().coins, 100) << c.name;
    }
}

TEST_F(Save, AVersionOneFileMigrates) {
    WriteSave(R"({"version":1,"coins":100,"selectedVehicle":"pickup","vehicles":[{"id":"pickup"}],)"
              R"("settings":{"quality":2,"masterVolume":0.5}})");
    auto save = Loaded();
    const SaveData& data = save->data();
    EXPECT_FALSE(save->tampered());
    // The version is raised while loading, before anything is written.
    EXPECT_EQ(data.version, 2);
    EXPECT_EQ(data.coins, 100);
    ASSERT_TRUE(data.Owns("pickup"));
    EXPECT_EQ(data.GetVehicle("pickup")->wheelSet, -1); // missing keys keep their defaults
    EXPECT_EQ(data.settings.quality, 2);
    EXPECT_FLOAT_EQ(data.settings.masterVolume, 0.5f);
    EXPECT_FLOAT_EQ(data.settings.fov, 62.0f);
    EXPECT_EQ(data.online.maxPlayers, 4);
    EXPECT_EQ(data.ledger.granted, 0);
    save->Write();
    // rfind from position 0 that gives 0 means "starts with".
    EXPECT_EQ(ReadSave().rfind(R"({"version":2,"coins":100,)", 0), 0u);
    // The rewritten file is version 2, which needs a signature, so this also shows that the
    // migrated save was signed.
    EXPECT_FALSE(Loaded()->tampered());
}

TEST_F(Save, AValidFileFromAnotherInstallIsTampered) {
    WriteSigned();
    // Swaps the preference store and leaves the save file alone: the signature was made with an
    // install part the new store does not have.
    UsePrefs(folder + "/other-prefs.json");
    EXPECT_TRUE(Loaded()->tampered());
}

TEST_F(Save, DeletingTheInstallPartTampersUntilTheNextWrite) {
    WriteSigned();
    const std::string before = prefs->GetString(SaveIntegrity::InstallPref);
    prefs->Delete(SaveIntegrity::InstallPref);
    prefs->Save();
    auto save = Loaded();
    EXPECT_TRUE(save->tampered());
    // Signs with the newly made install part. The earlier one cannot be made again, so the file on
    // disk stays tampered until this write.
    save->Write();
    const std::string after = prefs->GetString(SaveIntegrity::InstallPref);
    EXPECT_FALSE(after.empty());
    EXPECT_NE(after, before);
    EXPECT_FALSE(Loaded()->tampered());
}

TEST_F(Save, ADamagedInstallPartIsReplacedAndTheSaveTampered) {
    WriteSigned();
    LogCapture capture;
    // The second pass starts from a valid save again, because the first one ends by signing the
    // file with the new part.
    for (const char* damaged : {"not base64!", ""}) {
        prefs->SetString(SaveIntegrity::InstallPref, damaged);
        prefs->Save();
        auto save = Loaded();
        EXPECT_TRUE(save->tampered()) << damaged;
        EXPECT_TRUE(
            capture.Contains("[Save] The stored install part of the signing key is damaged: making a new one."));
        const std::string fresh = prefs->GetString(SaveIntegrity::InstallPref);
        EXPECT_EQ(Platform::Crypto::Base64Decode(fresh)->size(), 16u);
        // Reads the preference file with a second object: the new part must be on disk already
        // after the load. Otherwise the next run would make yet another one and find the save
        // tampered.
        EXPECT_EQ(Platform::Preferences(folder + "/prefs.json").GetString(SaveIntegrity::InstallPref), fresh);
        // The progress is stored again from here on.
        save->MarkDirty();
        // Flush writes only a save that is marked dirty.
        save->Flush();
        EXPECT_FALSE(save->dirty());
        EXPECT_FALSE(Loaded()->tampered());
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST_F(Save, TheKeyIsNeverLogged) {
    LogCapture capture;
    WriteSigned();
    // Goes on to the paths that log: a damaged install part here, an unreadable save after it.
    prefs->SetString(SaveIntegrity::InstallPref, "%%%");
    Loaded()->Write();
    WriteSave("{broken");
    Loaded(false)->Write();
    // Read at the end, because the damaged part was replaced and the search must be for the one in
    // use.
    const std::string install = prefs->GetString(SaveIntegrity::InstallPref);
    // With no lines the loop below would pass without checking anything.
    ASSERT_FALSE(capture.lines().empty());
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.text.find(install), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("%%%"), std::string::npos) << line.text;
    }
}

TEST_F(Save, AnUnreadableSaveIsKeptBeforeItIsReplaced) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string good = WriteSigned();
    const std::string sig = good.substr(JsonPart(good).size() + 2);
    const Case cases[] = {
        {"malformed", "{\"version\":2,"},
        {"not an object", "[1,2]"},
        {"empty", ""},
        {"wrong type", R"({"coins":"many"})"},
        // Split at the last marker, the JSON part holds the first one and does not parse.
        {"two markers", JsonPart(good) + "\n#" + sig + "\n#" + sig},
    };
    for (const Case& c : cases) {
        WriteSave(c.text);
        LogCapture capture;
        auto save = Loaded(false);
        // An unreadable file is not a tampered one: its content is dropped for a new save, so
        // there is nothing to flag.
        EXPECT_FALSE(save->tampered()) << c.name;
        EXPECT_EQ(Platform::Json::Write(save->data()), NewSaveJson) << c.name;
        EXPECT_TRUE(capture.Contains("[Save] Could not read " + SavePath() + ": ")) << c.name;
        EXPECT_TRUE(capture.Contains(". Starting a new save.")) << c.name;
        EXPECT_EQ(Platform::Files::ReadText(SavePath() + ".bad").value_or("<none>"), c.text) << c.name;
        save->Write();
        EXPECT_FALSE(Loaded()->tampered()) << c.name;
        // The write replaced the save itself and left the copy as it was.
        EXPECT_EQ(Platform::Files::ReadText(SavePath() + ".bad").value_or("<none>"), c.text) << c.name;
    }
}

TEST_F(Save, AFailedWriteKeepsTheOldFileAndStaysDirty) {
    const std::string old = WriteSigned("desert");
    SaveService save(folder);
    save.Load();
    int writing = 0, written = 0, saved = 0;
    save.writing.Add([&] { ++writing; });
    save.written.Add([&] { ++written; });
    save.saved.Add([&] { ++saved; });
    save.data().selectedMap = "canyon";
    save.MarkDirty();
    // A folder where the temporary file goes makes the write fail.
    std::filesystem::create_directory(SavePath() + ".tmp");
    {
        LogCapture capture;
        // The failed attempt still fires writing and written, while saved waits for a success. The
        // old file survives because the text never got past the temporary one.
        save.Flush();
        EXPECT_TRUE(capture.Contains("[Save] Could not write " + SavePath() + ": "));
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
    }
    EXPECT_EQ(ReadSave(), old);
    // Staying dirty is what lets the next Flush try again.
    EXPECT_TRUE(save.dirty());
    EXPECT_EQ(writing, 1);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(saved, 0);

    std::filesystem::remove(SavePath() + ".tmp");
    save.Flush();
    EXPECT_FALSE(save.dirty());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(Loaded()->data().selectedMap, "canyon");
    save.Flush(); // not dirty: nothing
    // Two attempts, the failed one and the good one; the third Flush fired nothing.
    EXPECT_EQ(writing, 2);
}

TEST_F(Save, NothingIsWrittenBeforeALoad) {
    WriteSave("keep me");
    SaveService save(folder);
    save.MarkDirty();
    save.Flush();
    EXPECT_EQ(ReadSave(), "keep me");
    LogCapture capture;
    // Unlike the flush above, this asks for a write directly, and the service refuses with a log
    // line and does not replace the file with an empty save.
    save.Write();
    EXPECT_TRUE(capture.Contains("[Save] Could not write " + SavePath() + ": no save is loaded"));
    EXPECT_EQ(ReadSave(), "keep me");
}

TEST_F(Save, TheDefaultPlaceIsTheDataFolder) {
    SaveService save;
    EXPECT_EQ(save.path(), folder + "/save.json");
}

TEST_F(Save, OutsideSettingsAreBroughtIntoRange) {
    struct Case {
        float volume, sensitivity;
        float wantVolume, wantSensitivity;
    };
    // The volume is held to 0..1 and the sensitivity to 0.5..2, so 7 and -3 become 1 and 0.5. The
    // third row is in range and passes unchanged.
    const Case cases[] = {
        {7.0f, -3.0f, 1.0f, 0.5f}, {-0.5f, 9.0f, 0.0f, 2.0f}, {0.3f, 1.5f, 0.3f, 1.5f}, {1e30f, 0.0f, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        SaveData data;
        // The text goes to disk without a signature, which version 1 may do on an install that has
        // not signed yet.
        data.version = 1;
        data.settings.masterVolume = c.volume;
        data.settings.steeringSensitivity = c.sensitivity;
        WriteSave(Platform::Json::Write(data));
        auto save = Loaded();
        EXPECT_FLOAT_EQ(save->data().settings.masterVolume, c.wantVolume) << c.volume;
        EXPECT_FLOAT_EQ(save->data().settings.steeringSensitivity, c.wantSensitivity) << c.sensitivity;
    }
}
