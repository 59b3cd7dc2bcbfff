#pragma once

#include <cstdint>

#include "game/core/save/VehicleSave.h"
#include "game/vehicles/data/VehicleConfiguration.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Gameplay {

class PlayerProfile;

// The display spot of the garage: shows the player's selected car on it, built
// by the vehicle factory 0.3 m above the spot, silent and not driven. Stands in
// for the garage stage until it exists. Every request runs to its end, so nothing
// half-built is left behind; a car that comes for an older request is destroyed.
class GarageSpot : public Platform::Component {
public:
    static constexpr float Lift = 0.3f;

    // The car shown, none while one is coming or after a failure.
    Vehicles::VehicleController* vehicle() const { return m_vehicle.get(); }
    // After a requested car has come.
    Platform::Event<Vehicles::VehicleController*> vehicleShown;

    // Replaces the shown car; ignored for none. _save is the player's record of
    // the car, none for a car not owned (which then wears its template's paint).
    void Show(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration,
              const VehicleSave* _save);

protected:
    void Awake() override;
    void Start() override;

private:
    void Shown(int64_t _request, Vehicles::VehicleController* _car);

    PlayerProfile* m_profile = nullptr;
    Platform::Ptr<Vehicles::VehicleController> m_vehicle;
    int64_t m_request = 0;
};

} // namespace Bentfold::Gameplay
