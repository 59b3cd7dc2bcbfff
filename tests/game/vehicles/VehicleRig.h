#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../../runtime/components/SoftScene.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "runtime/components/KvPhysicsServices.h"

// A small car made in code for the controller's tests: the fixture frame (the
// 1 m soft box of "Trusses/Frame", with four of its 1 m links named as the
// steering link sets) and four wheels (the fixture wheel turned so that its hub
// axis lies along x), each with its inner hub on a bottom corner of the frame,
// its outer hub on the line of that axle's two corners, and a motor about its
// hubs. Left wheels are turned round, so their right axis points
// left. Without gravity the car floats and velocities given to it stay; on the
// lift its wheels spin freely.
namespace VehicleTest {

using Bentfold::Vehicles::EngineEvent;
using Bentfold::Vehicles::VehicleController;
using Bentfold::Vehicles::VehicleDamage;
using Bentfold::Vehicles::VehicleTelemetry;

class VehicleRig : public ComponentTest::SoftScene {
protected:
    // Links 0, 1, 3 and 8 of the fixture frame, each 1 m long.
    static constexpr int32_t SteerLinks[4] = {0, 1, 3, 8};
    static constexpr float WheelX = 1.0f;
    static constexpr float WheelY = -0.5f;
    static constexpr float WheelZ = 0.5f;

    struct Car {
        VehicleController* controller = nullptr;
        KvSoftBody* frame = nullptr;
        // Front right, front left, rear right, rear left.
        std::vector<KvConstraint*> wheels;
        std::vector<EngineEvent> events;
    };

    static std::shared_ptr<KvTruss> SteeredFrame(bool _steering = true) {
        auto truss = std::make_shared<KvTruss>(*Truss("Frame"));
        if (_steering) {
            const char* names[4] = {"Steer_R0", "Steer_R1", "Steer_L0", "Steer_L1"};
            for (int i = 0; i < 4; ++i) truss->linksSet.push_back({names[i], {SteerLinks[i]}});
        }
        // The wheel mounts: front right, front left, rear right, rear left, and the axles.
        truss->nodesSet.push_back({"FR", {5}});
        truss->nodesSet.push_back({"FL", {4}});
        truss->nodesSet.push_back({"RR", {1}});
        truss->nodesSet.push_back({"RL", {0}});
        truss->nodesSet.push_back({"Front", {4, 5}});
        truss->nodesSet.push_back({"Rear", {0, 1}});
        // No link yields, so the plastic offsets read back as the controller wrote them.
        for (float& elastic : truss->linkElastic) elastic = 100.0f;
        return truss;
    }

    // The fixture wheel with its hub axis turned from z onto x.
    static std::shared_ptr<KvTruss> SideWheel() {
        static std::shared_ptr<KvTruss> s_wheel;
        if (!s_wheel) {
            s_wheel = std::make_shared<KvTruss>(*Truss("Wheel"));
            for (Platform::Vec3& p : s_wheel->nodePosition) p = {p.z, p.y, -p.x};
        }
        return s_wheel;
    }

    static std::shared_ptr<KvTruss> Truss(const std::string& _name) {
        return Platform::Resources::Load<KvTruss>("Trusses/" + _name);
    }

    // World settings without gravity, synchronous steps of 0.02 s.
    static void Weightless() {
        KvSceneSettings& settings = StepSettings(false);
        settings.globalGravity = {0.0f, 0.0f, 0.0f};
    }

    // The car at _position; `_configure` runs on the controller before the car wakes.
    struct Options {
        bool steering = true;
        bool wheels = true;
        // The frame held to the world by its top nodes, like a car on a lift;
        // a floating frame would be turned by its wheels' motors.
        bool lifted = false;
    };

    template <class F>
    static Car MakeCar(F _configure, Options _options = {}, Platform::Vec3 _position = {0.0f, 5.0f, 0.0f}) {
        Car car;
        Platform::GameObject& root = Platform::GameObject::Create("Car");
        root.SetActive(false);
        root.transform().localPosition = _position;
        KvSoftBody& frame = root.AddComponent<KvSoftBody>();
        frame.Setup(SteeredFrame(_options.steering), {nullptr}, true, 0.01f, true, false, 0.0f, 1.0f, false, 1000.0f,
                    false, 0.2f, 2.0f);
        car.frame = &frame;
        if (_options.lifted) {
            KvConstraint::Snap top;
            top.node = "Top";
            root.AddComponent<KvConstraint>().Setup(nullptr, {top}, true, false, "", 0.0f);
        }
        if (_options.wheels) {
            const Platform::Vec3 spots[4] = {{WheelX, WheelY, WheelZ},
                                             {-WheelX, WheelY, WheelZ},
                                             {WheelX, WheelY, -WheelZ},
                                             {-WheelX, WheelY, -WheelZ}};
            const char* names[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
            const char* mounts[4] = {"FR", "FL", "RR", "RL"};
            for (int i = 0; i < 4; ++i) {
                Platform::GameObject& object = Platform::GameObject::Create(names[i]);
                object.SetParent(&root, false);
                object.transform().localPosition = spots[i];
                if (spots[i].x < 0.0f) object.transform().localRotation = Platform::Quat::Euler({0.0f, 180.0f, 0.0f});
                KvSoftBody& wheel = object.AddComponent<KvSoftBody>();
                wheel.Setup(SideWheel(), {nullptr}, true, 0.01f, true, false, 0.0f, 1.0f, false, 1.0f, false, 0.2f,
                            2.0f);
                KvConstraint& joint = object.AddComponent<KvConstraint>();
                KvConstraint::Snap hub, axle;
                hub.type = KvConstraint::SnapType::Node;
                hub.node = "HubA";
                hub.featureB = mounts[i];
                axle.type = KvConstraint::SnapType::Edge;
                axle.node = "HubB";
                axle.featureB = i < 2 ? "Front" : "Rear";
                joint.Setup(&frame, {hub, axle}, true, true, "Axis", 0.0f);
                car.wheels.push_back(&joint);
            }
        }
        VehicleController& controller = root.AddComponent<VehicleController>();
        _configure(controller);
        car.controller = &controller;
        root.SetActive(true);
        return car;
    }
    static Car MakeCar() {
        return MakeCar([](VehicleController&) {});
    }

    // A controlled car on the lift with LiftDrivetrain.
    static Car LiftedCar() {
        return MakeCar(
            [](VehicleController& _c) {
                _c.Configure(LiftDrivetrain(), nullptr, false);
                _c.controlled = true;
            },
            {.lifted = true});
    }

    static void Listen(Car& _car) {
        _car.controller->engineEvent.Add([events = &_car.events](EngineEvent _event) { events->push_back(_event); });
    }

    static std::shared_ptr<VehicleController::Drivetrain> Drivetrain(std::vector<float> _gears = {6.6f, 4.0f, 2.8f,
                                                                                                  2.1f, 1.6f}) {
        auto drivetrain = std::make_shared<VehicleController::Drivetrain>();
        drivetrain->gears = std::move(_gears);
        return drivetrain;
    }
    // Two close gears and an engine weak enough for the small wheels, whose
    // motors run unsteadily at full car torque: on the lift the wheels reach
    // the motors' rate in both gears, so the revs pass maxRpm in each.
    static std::shared_ptr<VehicleController::Drivetrain> LiftDrivetrain() {
        auto drivetrain = Drivetrain({6.6f, 6.0f});
        drivetrain->enginePower = 2.0f;
        return drivetrain;
    }

    // Gives the whole car (frame and wheels) the velocity _velocity, and runs
    // the step after which the controller reads it.
    void Push(Car& _car, Platform::Vec3 _velocity) {
        _car.frame->AddRigidVelocity(_velocity, {0.0f, 0.0f, 0.0f}, _car.frame->transform().position());
        for (KvConstraint* wheel : _car.wheels)
            wheel->attachedBody()->AddRigidVelocity(_velocity, {0.0f, 0.0f, 0.0f}, _car.frame->transform().position());
        Steps(1);
    }
};

} // namespace VehicleTest
