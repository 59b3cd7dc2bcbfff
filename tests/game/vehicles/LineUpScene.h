/*
 * Sets up what the tests of the whole line-up share. The constructor points the content folder,
 * fixes the physics step, registers the component types and builds the ground into the active
 * scene; after that Spawn can turn a name from LineUp into a car. Failures are recorded without
 * stopping the test, so callers have to check the pointer Spawn returns.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvComponentTypes.h"

// The shipped line-up's templates and the test ground they are spawned on, with
// every component type their files name registered.
namespace VehicleTest {

using Bentfold::Vehicles::VehicleController;

// Each entry is a path below templates/Vehicles without its extension. The entries also become
// test names, with the slash replaced, so they have to stay distinct.
inline const char* const LineUp[] = {"direda_zizi/hatchback", "direda_zizi/van",   "tundra_kolos/suv",
                                     "gruzov_t5/box",         "kopatel_d1/dumper", "molniya_gt/coupe"};

class LineUpScene {
public:
    static constexpr double Step = 0.01;

    LineUpScene() {
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        Platform::Time::setFixedDeltaTime(static_cast<float>(Step));
        Platform::PhysicsComponentTypes::Register();
        Platform::RenderComponentTypes::Register();
        KvComponentTypes::Register();
        Bentfold::Vehicles::VehicleComponentTypes::Register();
        const auto text = Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_DIR) + "/scenes/TestGround.json");
        EXPECT_TRUE(text);
        const auto scene = Platform::ObjectTree::ParseScene(text.value_or(""), "scenes/TestGround.json");
        EXPECT_TRUE(scene);
        if (scene) scene->Build(Platform::Scenes::activeScene());
    }

    // Reads and parses the template anew on each call. Returns null if it doesn't parse or the car
    // has no controller.
    VehicleController* Spawn(const std::string& _car, Platform::Vec3 _position) {
        const std::string file = "templates/Vehicles/" + _car + ".json";
        const auto text = Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_DIR) + "/" + file);
        EXPECT_TRUE(text) << file;
        m_trees.push_back(Platform::ObjectTree::ParseTemplate(text.value_or(""), file));
        EXPECT_TRUE(m_trees.back()) << file;
        if (!m_trees.back()) return nullptr;
        Platform::GameObject& car = m_trees.back()->Instantiate(_position, Platform::Quat::Identity());
        return car.GetComponent<VehicleController>();
    }

private:
    // Holds the parsed template of each spawn until the scene object itself goes.
    std::vector<std::optional<Platform::ObjectTree>> m_trees;
};

} // namespace VehicleTest
