#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/core/save/SaveIntegrity.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/GameplayComponentTypes.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "platform/files/Folder.h"
#include "platform/files/Preferences.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/render/RenderComponentTypes.h"
#include "runtime/components/KvComponentTypes.h"

namespace GameplayTest {

// Every component type the shipped scenes and car templates name, as the program registers them.
inline void RegisterComponentTypes() {
    Platform::PhysicsComponentTypes::Register();
    Platform::RenderComponentTypes::Register();
    KvComponentTypes::Register();
    Bentfold::Vehicles::VehicleComponentTypes::Register();
    Bentfold::Gameplay::GameplayComponentTypes::Register();
}

// A fresh data folder with its own preference store, the build's content and
// an empty service registry for every test.
class Fixture : public ::testing::Test {
protected:
    std::string folder;
    std::unique_ptr<Platform::Preferences> prefs;

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (c == '/') c = '-';
        }
        folder =
            (std::filesystem::temp_directory_path() / ("bentfold-gameplay-" + std::to_string(::getpid()) + "-" + name))
                .string();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Platform::Folder::Data().SetPath(folder);
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        prefs = std::make_unique<Platform::Preferences>(folder + "/prefs.json");
        Bentfold::SaveIntegrity::UsePreferences(prefs.get());
        Bentfold::GameServices::Clear();
    }

    void TearDown() override {
        Bentfold::GameServices::Clear();
        Bentfold::SaveIntegrity::UsePreferences(nullptr);
        Platform::Folder::Data().SetPath("");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string SavePath() const { return folder + "/save.json"; }
};

} // namespace GameplayTest
