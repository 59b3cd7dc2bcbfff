/*
 * Resolves touch, keyboard and gamepad into one throttle, steer, handbrake and bucket value per
 * frame and writes them to the car. The sources are layered by overwriting: a later device
 * replaces a value only while it is in use, so an idle pad leaves the keys' result alone. The
 * handbrake differs, as any source can switch it on and none can switch it off.
 */
#include "game/gameplay/driver/PlayerDriver.h"

#include <algorithm>
#include <cmath>

#include "game/core/services/ControlScheme.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SettingsService.h"
#include "game/gameplay/driver/BucketInput.h"
#include "game/vehicles/VehicleController.h"
#include "platform/base/Scalar.h"
#include "platform/input/Input.h"
#include "platform/scene/Time.h"

namespace Bentfold::Gameplay {

namespace {

// Below this the steer buttons' ramp ends at straight ahead rather than creeping to it.
constexpr float ButtonSteerRest = 0.05f;
// Pad values within these bands count as idle; without them a slightly off-centre stick would keep
// overriding touch and keys.
constexpr float TriggerDeadZone = 0.1f;
constexpr float StickDeadZone = 0.1f;
constexpr float BucketDeadZone = 0.2f;

bool Held(const Platform::Keyboard& _keys, Platform::Key _a, Platform::Key _b) {
    return _keys.IsPressed(_a) || _keys.IsPressed(_b);
}

} // namespace

void PlayerDriver::OnEnable() { Platform::Input::SetAccelerometerEnabled(true); }

void PlayerDriver::OnDisable() {
    const Platform::Accelerometer* accelerometer = Platform::Input::accelerometer();
    if (accelerometer && accelerometer->enabled) Platform::Input::SetAccelerometerEnabled(false);
}

void PlayerDriver::Update() {
    Vehicles::VehicleController* car = vehicle.get();
    // Without a car the steer ramp is not advanced either; it resumes from its last value.
    if (!car) return;

    ControlScheme scheme = ControlScheme::Buttons;
    float sensitivity = 1.0f;
    SettingsService* settings = nullptr;
    // Without the settings service the steer buttons are used at sensitivity 1.
    if (GameServices::TryGet(settings)) {
        scheme = static_cast<ControlScheme>(settings->values().controls);
        sensitivity = settings->values().steeringSensitivity;
    }

    // Scaled time: the buttons' ramp stands still while the game is paused.
    const float target = (touch.right ? 1.0f : 0.0f) - (touch.left ? 1.0f : 0.0f);
    // The ramp runs under every control scheme, though only the buttons steer by it. At
    // sensitivity 1 it covers 3.5 units per second, so centre to full takes about 0.29 s and full
    // left to full right about 0.57 s.
    m_buttonSteer =
        Platform::MoveTowards(m_buttonSteer, target, sensitivity * ButtonSteerSpeed * Platform::Time::deltaTime());
    if (target == 0.0f && std::fabs(m_buttonSteer) < ButtonSteerRest) m_buttonSteer = 0.0f;

    float steer = m_buttonSteer;
    if (scheme == ControlScheme::Wheel) {
        steer = touch.wheel.value_or(0.0f);
    } else if (scheme == ControlScheme::Tilt) {
        const Platform::Accelerometer* accelerometer = Platform::Input::accelerometer();
        // At sensitivity 1, 0.225 g gives 0.225 / 0.45 = half steering; at sensitivity 2 the same
        // tilt already gives full steering.
        steer = accelerometer ? std::clamp(sensitivity * accelerometer->acceleration.x / TiltRange, -1.0f, 1.0f) : 0.0f;
    }
    // Gas and brake held together cancel to 0.
    float throttle = (touch.gas ? 1.0f : 0.0f) - (touch.brake ? 1.0f : 0.0f);
    bool handbrake = touch.handbrake;
    float bucket = touch.bucket;

    using Platform::Key;
    if (const Platform::Keyboard* keys = Platform::Input::keyboard()) {
        // Later checks win: S over W, D over A, F over R.
        if (Held(*keys, Key::W, Key::UpArrow)) throttle = 1.0f;
        if (Held(*keys, Key::S, Key::DownArrow)) throttle = -1.0f;
        // Keys steer fully at once; the ramp applies to the touch buttons only.
        if (Held(*keys, Key::A, Key::LeftArrow)) steer = -1.0f;
        if (Held(*keys, Key::D, Key::RightArrow)) steer = 1.0f;
        if (keys->IsPressed(Key::Space)) handbrake = true;
        if (keys->IsPressed(Key::R)) bucket = 1.0f;
        if (keys->IsPressed(Key::F)) bucket = -1.0f;
    }
    if (const Platform::Gamepad* pad = Platform::Input::gamepad()) {
        // The triggers work against each other: right 0.8 and left 0.3 give 0.5, and an equal pull
        // leaves the throttle found so far.
        const float triggers = pad->rightTrigger - pad->leftTrigger;
        if (std::fabs(triggers) > TriggerDeadZone) throttle = triggers;
        if (std::fabs(pad->leftStick.x) > StickDeadZone) steer = pad->leftStick.x;
        if (pad->buttonSouth) handbrake = true;
        if (std::fabs(pad->rightStick.y) > BucketDeadZone) bucket = pad->rightStick.y;
    }

    car->input =
        Vehicles::VehicleInput{std::clamp(throttle, -1.0f, 1.0f), std::clamp(steer, -1.0f, 1.0f), handbrake, false};
    // Written every frame, zero included, so letting go of the lever also reaches the car.
    BucketInput::Write(*car, bucket);
}

} // namespace Bentfold::Gameplay
