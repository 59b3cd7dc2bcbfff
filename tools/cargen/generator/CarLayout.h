#pragma once

#include <string>
#include <vector>

#include "platform/base/Vec3.h"
#include "tools/cargen/generator/CarDescription.h"

// Where a car's wheels hang and how: what the body truss, the wheel truss and
// the car template must agree on.
class CarLayout {
public:
    // A one-node set of the wheel truss locked onto a one-node set of the body's.
    struct Snap {
        std::string node;
        std::string featureB;
    };

    struct Wheel {
        std::string name; // "FL", "FR", "RL", "RR"
        bool front = false;
        bool left = false;
        // The wheel's centre in the car's frame at rest.
        Platform::Vec3 position{0.0f, 0.0f, 0.0f};
        // Degrees about the car's up axis: left wheels face the other way, so
        // their inner hub still points at the car.
        float yaw = 0.0f;
        std::vector<Snap> snaps;
    };

    // The wheel truss's hub sets: the motor's two-node axis and the two
    // one-node sets that snap onto the body.
    static constexpr const char* AxisSet = "Axis";
    static constexpr const char* InnerHubSet = "Snap_Inner";
    static constexpr const char* OuterHubSet = "Snap_Outer";
    // The three nodes of a truss's frame.
    static constexpr const char* ReferenceSet = "Reference";

    // Front left, front right, rear left, rear right.
    static std::vector<Wheel> Wheels(const CarDescription& _car);
    // The body's one-node sets a wheel's hubs snap onto.
    static std::string InnerMountSet(const Wheel& _wheel) { return _wheel.name + "_Inner"; }
    static std::string OuterMountSet(const Wheel& _wheel) { return _wheel.name + "_Outer"; }
    // The body's steering link sets of a front wheel: the link from the outer
    // mount to the node ahead of the inner mount, and to the one behind it.
    static std::string FrontSteerSet(const Wheel& _wheel) {
        return std::string("Steer_") + (_wheel.left ? "L" : "R") + "0";
    }
    static std::string RearSteerSet(const Wheel& _wheel) {
        return std::string("Steer_") + (_wheel.left ? "L" : "R") + "1";
    }
};
