/*
 * Prepares the shared engine state for world tests and gives them helpers to load content and let
 * time pass. The constructor sets the content folder, the physics step and the component types
 * before a test body can build anything. Build fills the active scene from a scene file,
 * Instantiate places a template, and Seconds turns simulated time into frames of the runner.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/gameplay/GameplayComponentTypes.h"
#include "game/gameplay/content/GameContent.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "platform/assets/Resources.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvComponentTypes.h"
#include "runtime/components/KvPhysicsServices.h"

// The shipped content's scenes and templates built headless through the frame
// loop at the world's step, as the game builds them.
namespace WorldTest {

class WorldFixture : public testing::Test {
protected:
    // Used for the physics step, the runner and Seconds alike, so that one frame stands for one
    // physics step. Changing only one of them would break that match.
    static constexpr double Step = 0.01;

    // The runner member is constructed before this body runs, so it cannot rely on anything set
    // here.
    WorldFixture() {
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
        Platform::Time::setFixedDeltaTime(static_cast<float>(Step));
        Platform::PhysicsComponentTypes::Register();
        KvComponentTypes::Register();
        Bentfold::Gameplay::GameplayComponentTypes::Register();
        Bentfold::Vehicles::VehicleComponentTypes::Register();
    }
    // Members are destroyed after this body, so the loop quits while the runner still exists. A
    // derived fixture's TearDown has already run by then.
    ~WorldFixture() override { Platform::FrameLoop::Quit(); }

    // A content file ("scenes/maps/Polygon") as an object tree.
    static std::optional<Platform::ObjectTree> Parse(const std::string& _key, bool _template) {
        const std::string file = _key + ".json";
        const auto text = Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_DIR) + "/" + file);
        // A file that cannot be read becomes an empty result, which Build reports as a test
        // failure and Instantiate as an exception.
        if (!text) return std::nullopt;
        return _template ? Platform::ObjectTree::ParseTemplate(*text, file)
                         : Platform::ObjectTree::ParseScene(*text, file);
    }
    // The ASSERT ends only this helper; a caller that needs the scene has to check for it.
    static void Build(const std::string& _scene) {
        const auto tree = Parse(_scene, false);
        ASSERT_TRUE(tree) << _scene;
        tree->Build(Platform::Scenes::activeScene());
    }

    static Platform::GameObject& Instantiate(const std::string& _template, Platform::Vec3 _position,
                                             Platform::Quat _rotation = Platform::Quat::Identity()) {
        const auto tree = Parse(_template, true);
        // Throws because a reference must be returned, and GoogleTest's ASSERT macros work only in
        // functions returning void.
        if (!tree) throw std::runtime_error("no template " + _template);
        return tree->Instantiate(_position, _rotation);
    }

    static std::shared_ptr<Bentfold::Gameplay::GameContent> Content() {
        return Platform::Resources::Load<Bentfold::Gameplay::GameContent>("Content/GameContent");
    }

    // Looks at root objects only, not their children, and keeps the scene's order. The result is
    // empty when no name matches.
    static std::vector<Platform::GameObject*> RootsNamed(const std::string& _name) {
        std::vector<Platform::GameObject*> found;
        for (Platform::GameObject* root : Platform::Scenes::activeScene().rootObjects())
            if (root->name == _name) found.push_back(root);
        return found;
    }

    static bool Finite(Platform::Vec3 _v) { return std::isfinite(_v.x) && std::isfinite(_v.y) && std::isfinite(_v.z); }
    static bool AllFinite(const KvSoftBody& _body) {
        const auto nodes = _body.nodeLocalPosition();
        for (int32_t i = 0; i < nodes.Count(); ++i)
            if (!Finite(nodes[i])) return false;
        // With no nodes the position alone decides.
        return Finite(_body.transform().position());
    }

    // Rounds instead of cutting off, so a quotient that lands just below a whole number does not
    // lose a frame: 4.0 / 0.01 gives 400 frames.
    void Seconds(double _seconds) { runner.RunFrames(static_cast<int>(std::lround(_seconds / Step))); }

    Platform::HeadlessRunner runner{Step};
};

} // namespace WorldTest
