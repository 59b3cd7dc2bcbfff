#pragma once

#include "game/gameplay/driver/DriverInput.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Gameplay {

// Turns the player's controls into the input of their car every frame: the HUD's touch state
// (steer buttons, the on-screen wheel or tilt, by the settings' control scheme), then the
// keyboard and the gamepad on top. The session hands it each new car and switches it off while
// the free camera flies; while enabled it keeps the accelerometer on.
class PlayerDriver final : public Platform::Component {
public:
    // Sideways acceleration, in g, that gives full steering by tilt.
    static constexpr float TiltRange = 0.45f;
    // Steering units per second the steer buttons move at.
    static constexpr float ButtonSteerSpeed = 3.5f;

    // The car driven; none leaves every car alone.
    Platform::Ptr<Vehicles::VehicleController> vehicle;
    // What the HUD's touch controls hold.
    DriverInput touch;

    // The smoothed steering of the steer buttons, -1..1.
    float buttonSteer() const { return m_buttonSteer; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    float m_buttonSteer = 0.0f;
};

} // namespace Bentfold::Gameplay
