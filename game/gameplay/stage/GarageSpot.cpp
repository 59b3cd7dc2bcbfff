/*
 * Puts the car selected in the player's profile on the spot at start, and swaps it whenever Show
 * is called. Show begins a factory routine that hands its car to Shown, and the two share
 * m_request so that the car of the newest request is the one kept. Awake must have found the
 * profile before Start reads it.
 */
#include "game/gameplay/stage/GarageSpot.h"

#include "game/core/services/GameServices.h"
#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/factory/VehicleFactory.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/vehicles/VehicleController.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/GameObject.h"

namespace Bentfold::Gameplay {

void GarageSpot::Awake() {
    if (!Bootstrapper::EnsureBooted("Garage")) return;
    m_profile = GameServices::Get<PlayerProfile>();
}

void GarageSpot::Start() {
    if (!m_profile) return;
    const Vehicles::VehicleDefinition* vehicle = m_profile->selectedVehicle();
    Show(vehicle, m_profile->selectedConfiguration(), m_profile->GetSave(vehicle));
}

void GarageSpot::Show(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration,
                      const VehicleSave* _save) {
    if (!_vehicle || !_configuration) return;
    if (Vehicles::VehicleController* shown = m_vehicle.get()) Platform::Object::Destroy(&shown->gameObject());
    m_vehicle = nullptr;
    // Two quick calls make requests 1 and 2; when the car of 1 arrives, Shown finds 2 in m_request
    // and destroys it.
    const int64_t request = ++m_request;
    const Platform::Vec3 position = transform().position() + Platform::Vec3{0.0f, Lift, 0.0f};
    StartRoutine(VehicleFactory::Spawn({_vehicle, _configuration, _save, position, transform().rotation()},
                                       _save ? m_profile : nullptr,
                                       [this, request](Vehicles::VehicleController* _car) { Shown(request, _car); }));
}

void GarageSpot::Shown(int64_t _request, Vehicles::VehicleController* _car) {
    if (_request != m_request) {
        if (_car) Platform::Object::Destroy(&_car->gameObject());
        return;
    }
    // A null car of the current request is a failed spawn: the spot stays empty and no event is
    // raised.
    m_vehicle = _car;
    if (!_car) return;
    for (Platform::AudioSource* source : _car->gameObject().GetComponentsInChildren<Platform::AudioSource>(true)) {
        source->mute = true;
    }
    _car->controlled = false;
    // Raised last, so that listeners find the car muted, undriven and already returned by
    // vehicle().
    vehicleShown.Raise(_car);
}

} // namespace Bentfold::Gameplay
