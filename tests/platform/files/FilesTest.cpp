#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
