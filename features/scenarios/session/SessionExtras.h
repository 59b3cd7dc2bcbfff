#pragma once

#include <functional>
#include <string>

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class GameObject;
}
namespace Bentfold::Gameplay {
struct PropDefinition;
}
namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Scenarios {

// What the career asks of the driving session for the objects it adds to a
// stage: bot cars and hazard props are the session's extra objects, spawned
// asynchronously and released with the scene. The scenario mode fills it from
// its session; tests fill it with their own spawns.
struct SessionExtras {
    // The car that arrived, or null when it could not be made.
    using VehicleArrived = std::function<void(Vehicles::VehicleController*)>;
    // The prop's object that arrived, or null.
    using PropArrived = std::function<void(Platform::GameObject*)>;

    // The session; reads as null once it is gone.
    Platform::Ptr<Platform::Component> session;
    // A car by its id and configuration id, at a pose.
    std::function<void(const std::string& _vehicle, const std::string& _configuration, Platform::Vec3 _position,
                       Platform::Quat _rotation, VehicleArrived _arrived)>
        spawnVehicle;
    // A prop of the game's prop catalog, at a pose.
    std::function<void(const Gameplay::PropDefinition& _prop, Platform::Vec3 _position, Platform::Quat _rotation,
                       PropArrived _arrived)>
        spawnProp;
    // Releases an extra object the session spawned.
    std::function<void(Platform::GameObject& _object)> destroyExtra;
};

} // namespace Bentfold::Scenarios
