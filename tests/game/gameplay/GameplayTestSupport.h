/*
 * Gives each gameplay test a clean start: its own data folder and preferences, the build's content
 * and no registered services. The folders, the preferences in use and the service registry are
 * shared by the whole process, so the fixture sets them before a test and undoes most of it
 * afterwards. Suites that load scenes also register the component types first, and a suite with
 * its own SetUp or TearDown has to call the fixture's.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/save/SaveIntegrity.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/GameplayComponentTypes.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "platform/files/Folder.h"
#include "platform/files/Preferences.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Scenes.h"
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

// Objects in every loaded scene, inactive ones too; only those named _name when given.
inline size_t CountObjects(std::string_view _name = {}) {
    size_t count = 0;
    // Objects still to be visited; an explicit stack replaces recursion through the children.
    std::vector<const Platform::GameObject*> open;
    for (const Platform::Scene& scene : Platform::Scenes::loadedScenes()) {
        for (const Platform::GameObject* root : scene.rootObjects()) open.push_back(root);
    }
    while (!open.empty()) {
        const Platform::GameObject* object = open.back();
        open.pop_back();
        // An empty name matches every object.
        if (_name.empty() || object->name == _name) ++count;
        for (const Platform::GameObject* child : object->children()) open.push_back(child);
    }
    return count;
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
            // Names of parameterized tests contain slashes, which would turn into subfolders.
            if (c == '/') c = '-';
        }
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        folder =
            (std::filesystem::temp_directory_path() / ("bentfold-gameplay-" + std::to_string(::getpid()) + "-" + name))
                .string();
        // An earlier run that was cut short may have left a folder of this name.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Platform::Folder::Data().SetPath(folder);
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        prefs = std::make_unique<Platform::Preferences>(folder + "/prefs.json");
        // A plain pointer is handed over; the fixture keeps ownership, and TearDown takes the
        // pointer back before prefs is destroyed.
        Bentfold::SaveIntegrity::UsePreferences(prefs.get());
        Bentfold::GameServices::Clear();
    }

    void TearDown() override {
        // Services go first, while the preferences and the data folder are still in place.
        Bentfold::GameServices::Clear();
        Bentfold::SaveIntegrity::UsePreferences(nullptr);
        Platform::Folder::Data().SetPath("");
        std::error_code ignored;
        // With an error code the removal does not throw, so a leftover file cannot fail the test.
        std::filesystem::remove_all(folder, ignored);
    }

    std::string SavePath() const { return folder + "/save.json"; }
};

} // namespace GameplayTest
