/*
 * Points process-wide state (data folder, clock, service registry, signing preferences) at objects
 * owned by one test, and detaches it afterwards. The path helpers build on the folder chosen in
 * SetUp, so they are usable only after it has run. A derived fixture with its own TearDown has to
 * call this one too.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/core/save/SaveIntegrity.h"
#include "game/core/services/GameServices.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/files/Preferences.h"
#include "platform/scene/ManualClock.h"
#include "platform/scene/Time.h"

namespace CoreTest {

// A fresh data folder with its own preference store, a manual clock and an
// empty service registry for every test.
class Fixture : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<Platform::Preferences> prefs;
    Platform::ManualClock clock;

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            // Parameterized test names contain slashes, which would otherwise turn into nested
            // folders.
            if (c == '/') c = '-';
        }
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        folder = (std::filesystem::temp_directory_path() / ("bentfold-core-" + std::to_string(::getpid()) + "-" + name))
                     .string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Platform::Folder::Data().SetPath(folder);
        UsePrefs(folder + "/prefs.json");
        Platform::Time::SetClock(&clock);
        Bentfold::GameServices::Clear();
    }

    void TearDown() override {
        Bentfold::GameServices::Clear();
        // The clock and the preference store are members of this fixture, so the globals must let
        // go of them before it is destroyed.
        Platform::Time::SetClock(nullptr);
        Bentfold::SaveIntegrity::UsePreferences(nullptr);
        Platform::Folder::Data().SetPath("");
        std::error_code ignored;
        // A test may have taken away access to the folder; without this the removal could fail.
        // Errors go to the code, not an exception.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    // Another install: its own preference store (and so its own install part).
    void UsePrefs(const std::string& _path) {
        // Detached first, because the assignment below destroys the old store.
        Bentfold::SaveIntegrity::UsePreferences(nullptr);
        prefs = std::make_unique<Platform::Preferences>(_path);
        Bentfold::SaveIntegrity::UsePreferences(prefs.get());
    }

    std::string SavePath() const { return folder + "/save.json"; }
    std::string ReadSave() const { return Platform::Files::ReadText(SavePath()).value_or("<missing>"); }
    // A failed assertion returns only from this helper; the calling test runs on, marked as
    // failed.
    void WriteSave(const std::string& _text) const { ASSERT_TRUE(Platform::Files::WriteText(SavePath(), _text)); }
};

} // namespace CoreTest
