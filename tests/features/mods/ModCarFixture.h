#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ModTestFolder.h"
#include "features/mods/builder/ModVehicleBuilder.h"
#include "features/mods/config/ModConfig.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/render/RenderComponentTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvComponentTypes.h"
#include "runtime/components/KvSoftBody.h"

// The generated test mod (tests/fixtures/mods/generated, made by
// tools/modgen from the first car) copied into a fresh mods folder, and its
// car built headless the way the vehicle factory builds one: under an
// inactive holder, then set free and active.
class ModCarFixture : public ModTestFolder {
protected:
    static constexpr double Step = 0.01;
    static constexpr const char* GeneratedMod = BENTFOLD_MOD_FIXTURES "/generated/direda_zizi_hatchback";

    // Runs the builder's routine on an object of its own.
    struct RoutineHost : Platform::Component {};

    void SetUp() override {
        ModTestFolder::SetUp();
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        Platform::Time::setFixedDeltaTime(static_cast<float>(Step));
        Platform::PhysicsComponentTypes::Register();
        // The kit's headlight and smoke templates.
        Platform::RenderComponentTypes::Register();
        KvComponentTypes::Register();
        Bentfold::Vehicles::VehicleComponentTypes::Register();
        runner = std::make_unique<Platform::HeadlessRunner>(Step);
        folder = mods / "direda_zizi_hatchback";
        std::filesystem::copy(GeneratedMod, folder, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        Platform::FrameLoop::Quit();
        runner.reset();
        ModTestFolder::TearDown();
    }

    void LoadTestGround() {
        const auto text = Platform::Files::ReadText(BENTFOLD_CONTENT_DIR "/scenes/TestGround.json");
        ASSERT_TRUE(text);
        const auto tree = Platform::ObjectTree::ParseScene(*text, "scenes/TestGround.json");
        ASSERT_TRUE(tree);
        tree->Build(Platform::Scenes::activeScene());
    }

    std::shared_ptr<Bentfold::Mods::ModVehicleBuilder> Builder() {
        std::optional<Bentfold::Mods::ModConfig> config = Bentfold::Mods::ModConfig::Load(folder.string());
        EXPECT_TRUE(config);
        if (!config) return nullptr;
        return std::make_shared<Bentfold::Mods::ModVehicleBuilder>(std::move(*config));
    }

    // The car's root still under the inactive holder, or null after a failed build.
    Platform::GameObject* BuildHeld(Bentfold::Mods::ModVehicleBuilder& _builder, Platform::Vec3 _position) {
        Platform::GameObject& holder = Platform::GameObject::Create("Holder");
        holder.SetActive(false);
        Platform::GameObject& host = Platform::GameObject::Create("Host");
        bool done = false;
        Platform::GameObject* root = nullptr;
        host.AddComponent<RoutineHost>().StartRoutine(
            _builder.Build(holder.transform(), _position, Platform::Quat::Identity(), [&](Platform::GameObject* _root) {
                root = _root;
                done = true;
            }));
        for (int frame = 0; frame < 100 && !done; ++frame) runner->RunFrame();
        EXPECT_TRUE(done) << "the build never finished";
        Platform::Object::DestroyImmediate(&host);
        return root;
    }

    // The car set free of its holder and active, as the factory leaves it.
    Platform::GameObject* Spawn(Bentfold::Mods::ModVehicleBuilder& _builder, Platform::Vec3 _position) {
        Platform::GameObject* root = BuildHeld(_builder, _position);
        if (!root) return nullptr;
        Platform::GameObject* holder = root->parent();
        root->SetParent(nullptr, true);
        Platform::Object::DestroyImmediate(holder);
        return root;
    }

    void Seconds(double _seconds) { runner->RunFrames(static_cast<int>(std::lround(_seconds / Step))); }

    // Settles the car for a second, sends it and its wheels at 60 km/h along +z
    // (into the test ground's wall from (20, 0, -6)) and gives the links bent
    // for good after 3 s.
    int CrashAtSixty(Bentfold::Vehicles::VehicleController& _car) {
        Seconds(1.0);
        const Platform::Vec3 velocity{0.0f, 0.0f, 60.0f / 3.6f};
        _car.frame()->AddRigidVelocity(velocity, {}, _car.transform().position());
        for (const auto& wheel : _car.wheels())
            wheel->attachedBody()->AddRigidVelocity(velocity, {}, _car.transform().position());
        Seconds(3.0);
        const auto plastic = _car.frame()->linkPlastic();
        int bent = 0;
        for (int32_t i = 0; i < plastic.Count(); ++i) bent += std::abs(plastic[i]) > 0.005f ? 1 : 0;
        return bent;
    }

    std::filesystem::path folder;
    std::unique_ptr<Platform::HeadlessRunner> runner;
};
