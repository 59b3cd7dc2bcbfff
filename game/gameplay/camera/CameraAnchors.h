#pragma once

#include <functional>
#include <optional>

namespace Platform {
class Transform;
}

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Gameplay {

// Where a car wants the cameras: the point the chase view circles and the cockpit seat.
struct CameraAnchors {
    static constexpr float DefaultChaseDistance = 7.0f;

    // Null: the car's own transform.
    Platform::Transform* chasePivot = nullptr;
    float chaseDistance = DefaultChaseDistance;
    // Null: the car has no cockpit view.
    Platform::Transform* cockpit = nullptr;

    // The car's anchors: its VehicleCameraAnchors, none for a car without one. Use installs
    // another finder (tests).
    using Finder = std::function<std::optional<CameraAnchors>(Vehicles::VehicleController& _car)>;
    static std::optional<CameraAnchors> Of(Vehicles::VehicleController& _car);
    static void Use(Finder _finder);
    static std::optional<CameraAnchors> OfComponent(Vehicles::VehicleController& _car);
};

} // namespace Bentfold::Gameplay
