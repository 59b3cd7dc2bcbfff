/*
 * Places a car's four wheels from its track and axles, turns the left ones round by 180 degrees,
 * and pairs each wheel's hub sets with the body sets it locks onto.
 */
#include "tools/cargen/generator/CarLayout.h"

std::vector<CarLayout::Wheel> CarLayout::Wheels(const CarDescription& _car) {
    std::vector<Wheel> wheels;
    for (const bool front : {true, false}) {
        for (const bool left : {true, false}) {
            Wheel wheel;
            // Set before the snaps, whose body sets are named after it: "FL" locks onto "FL_Inner"
            // and "FL_Outer".
            wheel.name = std::string(front ? "F" : "R") + (left ? "L" : "R");
            wheel.front = front;
            wheel.left = left;
            wheel.position = Platform::Vec3{(left ? -0.5f : 0.5f) * _car.track, _car.AxleHeight(),
                                            front ? _car.FrontAxle() : _car.RearAxle()};
            wheel.yaw = left ? 180.0f : 0.0f;
            wheel.snaps = {{InnerHubSet, InnerMountSet(wheel)}, {OuterHubSet, OuterMountSet(wheel)}};
            wheels.push_back(std::move(wheel));
        }
    }
    return wheels;
}
