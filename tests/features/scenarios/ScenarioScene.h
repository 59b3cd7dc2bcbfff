#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/scenarios/session/SessionExtras.h"
#include "game/gameplay/content/PropDefinition.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponentTypes.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvComponentTypes.h"

// The shipped test ground with the first car, run headless at the world's step,
// and a stand-in for the driving session: its extra objects arrive one frame
// after they are asked for, as the session's asynchronous spawns do.
namespace ScenarioTest {

// The session's part the career uses: spawns wait for the session's next frame.
class TestSession final : public Platform::Component {
public:
    struct VehicleRequest {
        std::string vehicle, configuration;
        Platform::Vec3 position;
        Platform::Quat rotation;
    };
    struct PropRequest {
        std::string prop;
        Platform::Vec3 position;
        Platform::Quat rotation;
    };

    // Makes the car of a request; null refuses it. The default instantiates the first car.
    std::function<Platform::GameObject*(const VehicleRequest&)> makeVehicle;
    // Makes the prop of a request; null refuses it.
    std::function<Platform::GameObject*(const PropRequest&)> makeProp;
    std::vector<VehicleRequest> vehicleRequests;
    std::vector<PropRequest> propRequests;
    int destroyed = 0;

    Bentfold::Scenarios::SessionExtras Extras() {
        Bentfold::Scenarios::SessionExtras extras;
        extras.session = Platform::Ptr<Platform::Component>(this);
        extras.spawnVehicle = [this](const std::string& _vehicle, const std::string& _configuration,
                                     Platform::Vec3 _position, Platform::Quat _rotation,
                                     Bentfold::Scenarios::SessionExtras::VehicleArrived _arrived) {
            vehicleRequests.push_back({_vehicle, _configuration, _position, _rotation});
            const VehicleRequest request = vehicleRequests.back();
            m_pending.push_back([this, request, _arrived] {
                Platform::GameObject* car = makeVehicle ? makeVehicle(request) : nullptr;
                _arrived(car ? car->GetComponent<Bentfold::Vehicles::VehicleController>() : nullptr);
            });
        };
        extras.spawnProp = [this](const Bentfold::Gameplay::PropDefinition& _prop, Platform::Vec3 _position,
                                  Platform::Quat _rotation, Bentfold::Scenarios::SessionExtras::PropArrived _arrived) {
            propRequests.push_back({_prop.id, _position, _rotation});
            const PropRequest request = propRequests.back();
            m_pending.push_back([this, request, _arrived] { _arrived(makeProp ? makeProp(request) : nullptr); });
        };
        extras.destroyExtra = [this](Platform::GameObject& _object) {
            ++destroyed;
            Platform::Object::Destroy(&_object);
        };
        return extras;
    }

protected:
    // Before the other components' frame, as the session's own work runs.
    void Update() override {
        std::vector<std::function<void()>> arrivals;
        arrivals.swap(m_pending);
        for (const auto& arrive : arrivals) arrive();
    }

private:
    std::vector<std::function<void()>> m_pending;
};

class ScenarioScene : public testing::Test {
protected:
    static constexpr double Step = 0.01;

    ScenarioScene() {
        Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_SOURCE);
        Platform::Time::setFixedDeltaTime(static_cast<float>(Step));
        Platform::PhysicsComponentTypes::Register();
        KvComponentTypes::Register();
        Bentfold::Vehicles::VehicleComponentTypes::Register();
        const auto ground = Parse("scenes/TestGround.json", false);
        EXPECT_TRUE(ground);
        if (ground) ground->Build(Platform::Scenes::activeScene());
        // The test ground's floor is a physics body only; downward rays need a collider.
        Platform::GameObject& floor = Platform::GameObject::Create("FloorCollider");
        Platform::BoxCollider& box = floor.AddComponent<Platform::BoxCollider>();
        box.setSize({60.0f, 10.0f, 600.0f});
        box.setCenter({0.0f, -5.0f, 0.0f});
        Platform::GameObject& object = Platform::GameObject::Create("Session");
        session = &object.AddComponent<TestSession>();
        session->makeVehicle = [](const TestSession::VehicleRequest& _request) {
            return &Car().Instantiate(_request.position, _request.rotation);
        };
    }
    ~ScenarioScene() override { Platform::FrameLoop::Quit(); }

    static std::optional<Platform::ObjectTree> Parse(const std::string& _file, bool _template) {
        const auto text = Platform::Files::ReadText(std::string(BENTFOLD_CONTENT_SOURCE) + "/" + _file);
        if (!text) return std::nullopt;
        return _template ? Platform::ObjectTree::ParseTemplate(*text, _file)
                         : Platform::ObjectTree::ParseScene(*text, _file);
    }
    // The first car, "direda_zizi" "hatchback": its origin on the ground under the middle of the wheelbase.
    static const Platform::ObjectTree& Car() {
        static const auto s_car = Parse("templates/Vehicles/direda_zizi/hatchback.json", true);
        EXPECT_TRUE(s_car);
        return *s_car;
    }

    void Frames(int _count) { runner.RunFrames(_count); }
    void Seconds(double _seconds) { Frames(static_cast<int>(std::lround(_seconds / Step))); }

    Platform::HeadlessRunner runner{Step};
    TestSession* session = nullptr;
};

} // namespace ScenarioTest
