#pragma once

#include "platform/base/Vec3.h"

namespace Platform {
class GameObject;
class Transform;
} // namespace Platform

namespace Bentfold::Gameplay {

// Sets a car built under its inactive holder down on the ground before it comes
// alive: its lowest mesh point 0.12 m above the highest of five downward probes
// (the middle and the four corners of its meshes' box), each from 4 m above the
// car's origin height and 12 m long. Hits on colliders of rigid bodies (props,
// other cars) and triggers are not ground.
class GroundPlacement {
public:
    static constexpr float GroundClearance = 0.12f;
    static constexpr float ProbeUp = 4.0f;
    static constexpr float ProbeDown = 12.0f;

    // Leaves the car where it is without a counted mesh or without ground under it.
    static void PlaceOnGround(Platform::GameObject& _car);
    // The height of the nearest static ground hit by a probe from _point + 4 m up; NaN for none.
    static float GroundAt(Platform::Vec3 _point);
    // Whether every object from _transform up to _root (inclusive) is active by its own flag.
    static bool ActiveUnder(const Platform::Transform& _transform, const Platform::GameObject& _root);
};

} // namespace Bentfold::Gameplay
