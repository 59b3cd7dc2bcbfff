/*
 * Finds the camera points of a car, through an installed finder if there is one, otherwise from
 * the car's own component.
 */
#include "game/gameplay/camera/CameraAnchors.h"

#include "game/vehicles/VehicleController.h"
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"
#include "platform/scene/GameObject.h"

namespace Bentfold::Gameplay {

namespace {

// A function-local static is built on first use, so Use works however early it is called.
CameraAnchors::Finder& Installed() {
    static CameraAnchors::Finder s_finder;
    return s_finder;
}

} // namespace

std::optional<CameraAnchors> CameraAnchors::Of(Vehicles::VehicleController& _car) {
    return Installed() ? Installed()(_car) : OfComponent(_car);
}

// An empty finder brings the component lookup back.
void CameraAnchors::Use(Finder _finder) { Installed() = std::move(_finder); }

// The pointers refer to transforms the car's component hands out; the result does not own them.
std::optional<CameraAnchors> CameraAnchors::OfComponent(Vehicles::VehicleController& _car) {
    const auto* component = _car.gameObject().GetComponent<Vehicles::VehicleCameraAnchors>();
    if (!component) return std::nullopt;
    CameraAnchors anchors;
    anchors.chasePivot = &component->chasePivot();
    anchors.chaseDistance = component->chaseDistance();
    anchors.cockpit = component->cockpit();
    return anchors;
}

} // namespace Bentfold::Gameplay
