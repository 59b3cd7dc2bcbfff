#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ModTestFolder.h"
#include "features/mods/builder/ModVehicleBuilder.h"
#include "features/mods/config/ModConfig.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/scene/Component.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvComponentTypes.h"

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

    std::filesystem::path folder;
    std::unique_ptr<Platform::HeadlessRunner> runner;
};
