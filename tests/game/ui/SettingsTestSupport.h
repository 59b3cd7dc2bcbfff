/*
 * Gives UI tests a working settings service whose effects can be read back. SetUp builds from the
 * bottom up: an empty folder, the recording settings, the loaded save, the service on top of it,
 * then the registration of both. TearDown first clears the global registrations, which point into
 * this fixture, and the members are destroyed after that.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "UiTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/EngineSettings.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/RecordingAudioSettings.h"
#include "game/core/services/RecordingGraphicsSettings.h"
#include "game/core/services/SettingsService.h"
#include "platform/files/Folder.h"

namespace UiTest {

// A screen over a fresh save in a temporary folder, with the settings service registered and
// recording renderer and audio settings behind it.
class WithSettings : public Screen {
protected:
    std::string folder;
    Bentfold::RecordingGraphicsSettings graphics;
    Bentfold::RecordingAudioSettings audio;
    // Declared before settings, which is built on it, so it is destroyed after it.
    std::unique_ptr<Bentfold::SaveService> save;
    std::unique_ptr<Bentfold::SettingsService> settings;

    void SetUp() override {
        Screen::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs apart. Names of parameterised tests contain slashes,
        // as in Screenshots, so the path may have several levels, and create_directories makes
        // them all.
        folder = (std::filesystem::temp_directory_path() /
                  ("bentfold-ui-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name()))
                     .string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Platform::Folder::Data().SetPath(folder);
        Bentfold::GameServices::Clear();
        Bentfold::EngineSettings::Use(&graphics, &audio);
        save = std::make_unique<Bentfold::SaveService>(folder);
        save->Load();
        settings = std::make_unique<Bentfold::SettingsService>(*save);
        Bentfold::GameServices::Register(save.get());
        Bentfold::GameServices::Register(settings.get());
    }

    void TearDown() override {
        Bentfold::GameServices::Clear();
        Bentfold::EngineSettings::Use(nullptr, nullptr);
        Platform::Folder::Data().SetPath("");
        // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        Screen::TearDown();
    }
};

} // namespace UiTest
