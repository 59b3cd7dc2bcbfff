#include "game/gameplay/camera/CameraAnchors.h"

#include <string_view>

#include "game/vehicles/VehicleController.h"
#include "platform/scene/GameObject.h"

namespace Bentfold::Gameplay {

namespace {

CameraAnchors::Finder& Installed() {
    static CameraAnchors::Finder s_finder;
    return s_finder;
}

Platform::GameObject* Descendant(Platform::GameObject& _object, std::string_view _name) {
    for (Platform::GameObject* child : _object.children()) {
        if (child->name == _name) return child;
        if (Platform::GameObject* found = Descendant(*child, _name)) return found;
    }
    return nullptr;
}

} // namespace

std::optional<CameraAnchors> CameraAnchors::Of(Vehicles::VehicleController& _car) {
    return Installed() ? Installed()(_car) : ByName(_car);
}

void CameraAnchors::Use(Finder _finder) { Installed() = std::move(_finder); }

std::optional<CameraAnchors> CameraAnchors::ByName(Vehicles::VehicleController& _car) {
    Platform::GameObject* pivot = Descendant(_car.gameObject(), ChasePivotName);
    Platform::GameObject* cockpit = Descendant(_car.gameObject(), CockpitName);
    if (!pivot && !cockpit) return std::nullopt;
    CameraAnchors anchors;
    if (pivot) anchors.chasePivot = &pivot->transform();
    if (cockpit) anchors.cockpit = &cockpit->transform();
    return anchors;
}

} // namespace Bentfold::Gameplay
