#pragma once

#include "game/core/save/VehicleSave.h"
#include "game/vehicles/data/PaintSpec.h"
#include "game/vehicles/data/VehicleConfiguration.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/base/Event.h"
#include "platform/base/Vec2.h"

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::UI {

// What the garage's screens need of the car on display: show a car, repaint it in place, frame it
// per screen mode and let the player turn the view. The scene's stage component stands behind it.
class IGarageStage {
public:
    virtual ~IGarageStage() = default;

    // The car shown, none while one is coming or after a failure.
    virtual Vehicles::VehicleController* vehicle() const = 0;
    // Raised after a requested car has come.
    virtual Platform::Event<Vehicles::VehicleController*>& vehicleShown() = 0;
    // _save is the player's record of the car, none for a car not owned.
    virtual void Show(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration,
                      const VehicleSave* _save) = 0;
    virtual void PreviewPaint(const Vehicles::PaintSpec& _paint) = 0;
    // Where the car sits on the screen (a share of it) and how much of the screen it fills.
    virtual void SetFraming(Platform::Vec2 _shift, float _fill) = 0;
    // Degrees.
    virtual void Orbit(float _dx, float _dy) = 0;
    virtual void Zoom(float _amount) = 0;
};

} // namespace Bentfold::UI
