#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../OddFiles.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/files/Preferences.h"

using namespace Platform;

namespace {

// A fresh folder per test, removed afterwards.
class TempFolder : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override {
        folder = (std::filesystem::temp_directory_path() /
                  ("bentfold-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                     .string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(folder);
    }
};

} // namespace

TEST_F(TempFolder, TextAndBytesRoundTrip) {
    const std::string path = folder + "/a.txt";
    EXPECT_FALSE(Files::ReadText(path).has_value());
    ASSERT_TRUE(Files::WriteText(path, "Привет, world"));
    EXPECT_EQ(*Files::ReadText(path), "Привет, world");
    ASSERT_TRUE(Files::WriteBytes(path, {0, 1, 255}));
    EXPECT_EQ(*Files::ReadBytes(path), (std::vector<uint8_t>{0, 1, 255}));
}

TEST_F(TempFolder, ReplaceKeepsTheOldContentWhenTheWriteFails) {
    const std::string path = folder + "/save.json";
    ASSERT_TRUE(Files::ReplaceText(path, "old"));
    EXPECT_FALSE(Files::Exists(path + ".tmp"));
    // A folder where the temporary file should go makes the write fail.
    std::filesystem::create_directory(path + ".tmp");
    LogCapture capture;
    EXPECT_FALSE(Files::ReplaceText(path, "new"));
    EXPECT_EQ(*Files::ReadText(path), "old");
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    std::filesystem::remove(path + ".tmp");
    ASSERT_TRUE(Files::ReplaceText(path, "new"));
    EXPECT_EQ(*Files::ReadText(path), "new");
}

TEST_F(TempFolder, PreferencesSurviveARestartOfTheStore) {
    const std::string path = folder + "/prefs.json";
    {
        Preferences p(path);
        EXPECT_FALSE(p.Has("save.signed"));
        p.SetInt("save.signed", 1);
        p.SetString("save.install", "abc");
        p.SetString("gone", "x");
        p.Delete("gone");
        ASSERT_TRUE(p.Save());
    }
    Preferences again(path);
    EXPECT_EQ(again.GetInt("save.signed"), 1);
    EXPECT_EQ(again.GetString("save.install"), "abc");
    EXPECT_FALSE(again.Has("gone"));
    EXPECT_EQ(again.GetInt("save.install", -5), -5); // wrong kind: the fallback
    again.SetInt("unsaved", 3);
    again.Reload();
    EXPECT_FALSE(again.Has("unsaved"));
}

TEST_F(TempFolder, DamagedPreferencesStartEmpty) {
    const std::string path = folder + "/prefs.json";
    Files::WriteText(path, "{not json");
    LogCapture capture;
    Preferences p(path);
    EXPECT_FALSE(p.Has("anything"));
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);

    // The damaged file is moved aside before the store writes over it, and never becomes the good copy.
    p.SetString("a", "b");
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(Files::ReadText(path + ".bad").value_or("<none>"), "{not json");
    EXPECT_TRUE(capture.Contains(path + ".bad"));
    EXPECT_EQ(Preferences(path).GetString("a"), "b");
    EXPECT_EQ(Preferences(path + ".bak").GetString("a"), "b");
}

TEST_F(TempFolder, DataFolderCanBePointedElsewhere) {
    Folder::Data().SetPath(folder + "/data");
    EXPECT_EQ(Folder::Data().Path(), folder + "/data");
    const std::string file = Folder::Data().File("x.json");
    EXPECT_EQ(file, folder + "/data/x.json");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/data"));
    Folder::Data().SetPath("");
    EXPECT_NE(Folder::Data().Path(), folder + "/data");
}

// The two folders are one locator with two roles: pointing one leaves the other.
TEST_F(TempFolder, ContentAndDataFoldersArePointedApart) {
    const std::string content = Folder::Content().Path();
    Folder::Data().SetPath(folder + "/data");
    EXPECT_EQ(Folder::Content().Path(), content);
    Folder::Content().SetPath(folder + "/content");
    Files::CreateFolder(folder + "/content/scenes");
    Files::WriteText(folder + "/content/scenes/Garage.json", "{}");
    EXPECT_EQ(Folder::Content().Find("scenes/Garage"), folder + "/content/scenes/Garage.json");
    EXPECT_FALSE(Folder::Data().Find("scenes/Garage").has_value()); // not in the data folder
    EXPECT_FALSE(Folder::Content().Find("../data/x").has_value());
    Folder::Content().SetPath("");
    Folder::Data().SetPath("");
    EXPECT_EQ(Folder::Content().Path(), content);
}

namespace {

// What each Files function answers for each odd kind of path.
struct OddCase {
    const char* name;
    std::function<std::string(const std::string&)> call;
    // The answer for Folder, Missing, NoPermission, UnderAFile.
    std::string want[4];
};

std::string Answer(bool _ok) { return _ok ? "true" : "false"; }
std::string Answer(const std::optional<std::string>& _text) { return _text ? "\"" + *_text + "\"" : "nothing"; }
std::string Answer(const std::optional<std::vector<uint8_t>>& _bytes) {
    return _bytes ? std::to_string(_bytes->size()) + " bytes" : "nothing";
}

} // namespace

// The header promises answers, never exceptions: each function meets a folder, a
// missing file, a file it may not touch and a path through a file.
TEST_F(TempFolder, EveryFunctionAnswersOddPathsWithoutThrowing) {
    const OddCase cases[] = {
        {"ReadText",
         [](const std::string& p) { return Answer(Files::ReadText(p)); },
         {"nothing", "nothing", "nothing", "nothing"}},
        {"ReadBytes",
         [](const std::string& p) { return Answer(Files::ReadBytes(p)); },
         {"nothing", "nothing", "nothing", "nothing"}},
        {"WriteText",
         [](const std::string& p) { return Answer(Files::WriteText(p, "new")); },
         {"false", "true", "false", "false"}},
        {"WriteBytes",
         [](const std::string& p) {
             return Answer(Files::WriteBytes(p, {1, 2}));
         },
         {"false", "true", "false", "false"}},
        // The folder holds the file, not the file's own permissions: a locked file can be replaced.
        {"ReplaceText",
         [](const std::string& p) { return Answer(Files::ReplaceText(p, "new")); },
         {"false", "true", "true", "false"}},
        {"Exists", [](const std::string& p) { return Answer(Files::Exists(p)); }, {"true", "false", "true", "false"}},
        {"Delete", [](const std::string& p) { return Answer(Files::Delete(p)); }, {"false", "false", "true", "false"}},
        {"CreateFolder",
         [](const std::string& p) { return Answer(Files::CreateFolder(p)); },
         {"true", "true", "false", "false"}},
    };
    OddFiles::OpenToEveryone(folder);
    const std::vector<OddFiles::Kind> kinds = OddFiles::Kinds();
    const std::string report = OddFiles::AsUnprivileged([&] {
        std::string problems;
        LogCapture quiet;
        for (const OddCase& c : cases) {
            for (const OddFiles::Kind kind : kinds) {
                const int k = int(kind);
                const std::string path = OddFiles::Make(kind, folder, "file.json");
                std::string answer;
                try {
                    answer = c.call(path);
                } catch (const std::exception& e) {
                    answer = std::string("threw: ") + e.what();
                }
                if (answer != c.want[k])
                    problems += std::string(c.name) + " on " + OddFiles::Name(kind) + ": " + answer + ", want " +
                                c.want[k] + "\n";
                std::error_code ignored;
                std::filesystem::remove_all(folder + "/file.json", ignored);
                std::filesystem::remove_all(folder + "/file.json.tmp", ignored);
                std::filesystem::remove(folder + "/blocker", ignored);
            }
        }
        return problems;
    });
    EXPECT_EQ(report, "");
}

TEST_F(TempFolder, ReadingAFolderAnswersNothing) {
    std::filesystem::create_directory(folder + "/save.json");
    std::optional<std::string> text;
    EXPECT_NO_THROW(text = Files::ReadText(folder + "/save.json"));
    EXPECT_FALSE(text.has_value());
}

namespace {

std::string Text(const std::string& _path) { return Files::ReadText(_path).value_or("<none>"); }

} // namespace

TEST_F(TempFolder, PreferencesKeepThePreviousGoodCopy) {
    const std::string path = folder + "/prefs.json";
    Preferences p(path);
    p.SetString("save.install", "first");
    ASSERT_TRUE(p.Save());
    // With no previous file the first one is kept as the copy too.
    EXPECT_EQ(Text(path + ".bak"), Text(path));
    const std::string first = Text(path);
    p.SetInt("save.signed", 1);
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(Text(path + ".bak"), first);
    EXPECT_NE(Text(path), first);
    EXPECT_FALSE(Files::Exists(path + ".tmp"));
    EXPECT_FALSE(Files::Exists(path + ".bak.tmp"));
}

// A write torn by a crash or a full disk, a cleaner app, a curious player: the
// store reads its previous good copy, and says so once.
TEST_F(TempFolder, ADamagedPreferenceFileFallsBackToThePreviousCopy) {
    const std::string path = folder + "/prefs.json";
    const std::function<void()> damages[] = {
        [&] { Files::WriteText(path, Text(path).substr(0, Text(path).size() / 2)); },
        [&] { Files::WriteText(path, ""); },
        [&] { Files::WriteText(path, "\x01\xff garbage"); },
        [&] { Files::WriteText(path, "[\"an array\"]"); },
        [&] { Files::Delete(path), std::filesystem::create_directory(path); },
        [&] { Files::Delete(path); },
    };
    int number = 0;
    for (const auto& damage : damages) {
        ++number;
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(path + ".bak");
        std::filesystem::remove_all(path + ".bad");
        {
            Preferences p(path);
            p.SetString("save.install", "secret");
            ASSERT_TRUE(p.Save());
            p.SetInt("save.signed", 1);
            ASSERT_TRUE(p.Save());
        }
        damage();
        LogCapture capture;
        Preferences again(path);
        EXPECT_EQ(again.GetString("save.install"), "secret") << "damage " << number;
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1) << "damage " << number;
        EXPECT_TRUE(capture.Contains(path + ".bak")) << "damage " << number;

        // The next save goes back to a good file and keeps the good copy; the damaged file is moved aside.
        again.SetInt("other", 2);
        ASSERT_TRUE(again.Save()) << "damage " << number;
        EXPECT_EQ(Preferences(path).GetInt("other"), 2) << "damage " << number;
        EXPECT_EQ(Preferences(path + ".bak").GetString("save.install"), "secret") << "damage " << number;
    }
}

// However the file is odd, the store is built, logs what it found, starts empty
// and never throws; saving answers true or false.
TEST_F(TempFolder, PreferencesMeetOddFilesWithoutThrowing) {
    OddFiles::OpenToEveryone(folder);
    const std::vector<OddFiles::Kind> kinds = OddFiles::Kinds();
    const std::string report = OddFiles::AsUnprivileged([&] {
        std::string problems;
        for (const OddFiles::Kind kind : kinds) {
            const std::string path = OddFiles::Make(kind, folder, "prefs.json");
            const std::string name = OddFiles::Name(kind);
            try {
                LogCapture capture;
                Preferences p(path);
                if (p.Has("kept")) problems += name + ": read a value\n";
                const int warnings = capture.Count(LogLevel::Warning);
                // Nothing can be at a path through a file: that is a missing file, not a damaged one.
                const bool absent = kind == OddFiles::Kind::Missing || kind == OddFiles::Kind::UnderAFile;
                if (warnings != (absent ? 0 : 1)) problems += name + ": " + std::to_string(warnings) + " warnings\n";
                p.SetInt("n", 1);
                p.Save();
                p.Reload();
            } catch (const std::exception& e) {
                problems += name + " threw: " + e.what() + "\n";
            }
            std::error_code ignored;
            for (const char* suffix : {"", ".bak", ".bad", ".tmp", ".bak.tmp"})
                std::filesystem::remove_all(folder + "/prefs.json" + suffix, ignored);
            std::filesystem::remove(folder + "/blocker", ignored);
        }
        return problems;
    });
    EXPECT_EQ(report, "");
}

TEST_F(TempFolder, SizeIsOnlyForRegularFiles) {
    const std::string path = folder + "/a.txt";
    EXPECT_FALSE(Files::Size(path).has_value());
    ASSERT_TRUE(Files::WriteText(path, "12345"));
    EXPECT_EQ(Files::Size(path), std::optional<std::uintmax_t>(5));
    EXPECT_FALSE(Files::Size(folder).has_value());
}

// A file its owner is about to replace is copied aside when it can be read, else
// moved aside whole; and left where it is when neither can be done.
TEST_F(TempFolder, KeepAsideCopiesElseMoves) {
    const std::string path = folder + "/missions.json";
    const std::string aside = path + ".bad";
    ASSERT_TRUE(Files::WriteText(path, "{damaged"));
    ASSERT_TRUE(Files::WriteText(aside, "older"));
    EXPECT_EQ(Files::KeepAside(path, aside), Files::Kept::Copied);
    EXPECT_EQ(*Files::ReadText(path), "{damaged");
    EXPECT_EQ(*Files::ReadText(aside), "{damaged");

    // A folder cannot be copied, so it is moved.
    std::filesystem::remove(path);
    std::filesystem::remove(aside);
    OddFiles::Make(OddFiles::Kind::Folder, folder, "missions.json");
    EXPECT_EQ(Files::KeepAside(path, aside), Files::Kept::Moved);
    EXPECT_FALSE(Files::Exists(path));
    EXPECT_TRUE(Files::Exists(aside + "/inside"));

    EXPECT_EQ(Files::KeepAside(folder + "/nothing", folder + "/nothing.bad"), Files::Kept::No);
}
