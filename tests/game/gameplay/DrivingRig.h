/*
 * Gives driving tests a real car on the test ground, moved on by scripted input and simulated time
 * instead of a window and a player. SetUp registers the component types, builds the ground and
 * connects the input; a test then calls Spawn, optionally Launch, and lets time pass with Seconds.
 * Settings has to be called only by tests that need the player's settings, and it creates them on
 * first use.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "GameplayTestSupport.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SettingsService.h"
#include "game/gameplay/GameplayComponentTypes.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvComponentTypes.h"
#include "runtime/components/KvPhysicsServices.h"

namespace GameplayTest {

// The first car, "direda_zizi" "hatchback", from its template on the test ground, driven
// headless through the frame loop at the world's step, with scripted input.
class DrivingRig : public Fixture {
protected:
    // Used as both the frame time and the fixed time step, so frames and physics steps keep pace
    // with each other.
    static constexpr double Step = 0.01;

    Platform::HeadlessRunner runner{Step};
    // Handed to the input system by reference, so it must be taken out again before the fixture is
    // destroyed.
    Platform::ScriptedInput input;
    std::unique_ptr<Bentfold::SaveService> save;
    // Built over save, hence declared after it and released before it.
    std::unique_ptr<Bentfold::SettingsService> settings;

    void SetUp() override {
        Fixture::SetUp();
        Platform::Time::setFixedDeltaTime(static_cast<float>(Step));
        // All types have to be known before the ground, and later the car, is built from its file.
        Platform::PhysicsComponentTypes::Register();
        KvComponentTypes::Register();
        Bentfold::Vehicles::VehicleComponentTypes::Register();
        Bentfold::Gameplay::GameplayComponentTypes::Register();
        const auto ground = Parse("scenes/TestGround.json", false);
        // A failure here is fatal in SetUp, so the test body does not run without ground.
        ASSERT_TRUE(ground);
        ground->Build(Platform::Scenes::activeScene());
        Platform::Input::AddSource(input);
    }

    void TearDown() override {
        Platform::Input::RemoveSource(input);
        // The runner is a member and is destroyed only after TearDown. Quitting here ends the
        // scene while settings and save still exist.
        Platform::FrameLoop::Quit();
        settings.reset();
        save.reset();
        Fixture::TearDown();
    }

    // The player's settings, registered as the boot would (again after a GameServices::Clear).
    Bentfold::SettingsSave& Settings() {
        // Created once; later calls return the same values, with any changes a test has made.
        if (!settings) {
            save = std::make_unique<Bentfold::SaveService>(folder);
            save->Load();
            settings = std::make_unique<Bentfold::SettingsService>(*save);
        }
        // Outside the condition on purpose: after a clear the existing object only needs to be
        // registered again.
        Bentfold::GameServices::Register(settings.get());
        return settings->values();
    }

    // Reads a file from the content folder as a template or as a scene. Empty when the file cannot
    // be read.
    static std::optional<Platform::ObjectTree> Parse(const std::string& _file, bool _template) {
        const auto text = Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_DIR) + "/" + _file);
        if (!text) return std::nullopt;
        return _template ? Platform::ObjectTree::ParseTemplate(*text, _file)
                         : Platform::ObjectTree::ParseScene(*text, _file);
    }

    // The car at _position (its origin on the ground under the middle of the wheelbase), heading
    // +z unless turned; settled for _settle seconds, then driven by someone.
    Bentfold::Vehicles::VehicleController& Spawn(Platform::Vec3 _position, double _settle = 1.0,
                                                 Platform::Quat _rotation = Platform::Quat::Identity()) {
        // Parsed on the first call only and then shared by all cars of the test program.
        static const auto s_car = Parse("templates/Vehicles/direda_zizi/hatchback.json", true);
        EXPECT_TRUE(s_car);
        Platform::GameObject& object = s_car->Instantiate(_position, _rotation);
        auto* car = object.GetComponent<Bentfold::Vehicles::VehicleController>();
        EXPECT_NE(car, nullptr);
        // The car comes to rest on its wheels before anyone controls it, so scripted input does
        // not act on it while it is still settling.
        Seconds(_settle);
        car->controlled = true;
        return *car;
    }

    // Every node of the car, wheels included, given _velocity.
    static void Launch(Bentfold::Vehicles::VehicleController& _car, Platform::Vec3 _velocity) {
        // Frame and wheels are separate bodies. Each gets the same velocity about the same center;
        // moving the frame alone would tear at the wheels.
        const Platform::Vec3 center = _car.transform().position();
        _car.frame()->AddRigidVelocity(_velocity, {}, center);
        for (const auto& wheel : _car.wheels()) wheel->attachedBody()->AddRigidVelocity(_velocity, {}, center);
    }

    // Rounds to whole frames: 0.5 seconds are 50. A plain cast could lose one when the division
    // ends just below a whole number. Less than half a step runs no frame.
    void Seconds(double _seconds) { runner.RunFrames(static_cast<int>(std::lround(_seconds / Step))); }
};

} // namespace GameplayTest
