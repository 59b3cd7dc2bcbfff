/*
 * Shows one car at a time and steers the garage camera around it. Show starts a factory routine,
 * and Shown keeps the car only if its request is still the newest, then measures it. The measured
 * radius and focus height, together with the framing, orbit and zoom set by callers, are state
 * that LateUpdate reads each frame. From these it derives a field of view, then a distance, and
 * eases the camera toward them, finally turning its aim so that the car sits off centre as asked.
 */
#include "game/gameplay/stage/GarageStage.h"

#include <algorithm>
#include <cmath>

#include "game/core/services/GameServices.h"
#include "game/gameplay/boot/Bootstrapper.h"
#include "game/gameplay/factory/VehicleFactory.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/paint/VehiclePaint.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Quat.h"
#include "platform/base/Scalar.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Gameplay {

using Platform::Vec3;

namespace {

constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
// The camera stands this much above the line to the focus.
constexpr float CameraRaise = 0.2f;
constexpr float MinRadius = 1.5f;
constexpr float MaxRadius = 9.0f;
// Lets the camera stand up to 8 % beyond m_maxDistance, so that zooming out still has some effect
// when the framing already needs the full distance.
constexpr float DistanceSlack = 1.08f;

// Moves _from toward _to by the share _k: 0 stays, 1 arrives. Callers pass 1 - exp(-rate * dt),
// which makes the easing independent of the frame rate: two frames of 1/60 s cover as much as one
// of 1/30 s.
float Approach(float _from, float _to, float _k) { return _from + (_to - _from) * _k; }

} // namespace

void GarageStage::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_spot", m_spot);
    _settings.Read("m_camera", m_camera);
    _settings.Read("m_pitch", m_pitch);
    _settings.Read("m_autoSpin", m_autoSpin);
    _settings.Read("m_maxDistance", m_maxDistance);
    _settings.Read("m_maxFov", m_maxFov);
}

void GarageStage::Awake() {
    if (!Bootstrapper::EnsureBooted("Garage")) return;
    m_profile = GameServices::Get<PlayerProfile>();
}

void GarageStage::Start() {
    // Must be taken before LateUpdate starts to ease the camera's field of view, or an already
    // widened angle would become the lower limit in wantedFov.
    m_baseFov = m_camera ? m_camera->fieldOfView : 42.0f;
    if (!m_profile) return;
    const Vehicles::VehicleDefinition* vehicle = m_profile->selectedVehicle();
    Show(vehicle, m_profile->selectedConfiguration(), m_profile->GetSave(vehicle));
}

Platform::Transform& GarageStage::spot() { return m_spot ? *m_spot : transform(); }

void GarageStage::Show(const Vehicles::VehicleDefinition* _vehicle,
                       const Vehicles::VehicleConfiguration* _configuration, const VehicleSave* _save) {
    if (!_vehicle || !_configuration) return;
    if (Vehicles::VehicleController* shown = m_vehicle.get()) Platform::Object::Destroy(&shown->gameObject());
    m_vehicle = nullptr;
    // Set at the request and not at the arrival, so they name the new car while it is loading and
    // keep naming it if the spawn fails.
    m_shownVehicle = _vehicle;
    m_shownConfiguration = _configuration;
    // The older routines are left to finish: one stopped while the factory waits
    // would strand its load; the car it brings is destroyed when it comes.
    const int64_t request = ++m_request;
    const Vec3 position = spot().position() + Up * Lift;
    StartRoutine(VehicleFactory::Spawn({_vehicle, _configuration, _save, position, spot().rotation()},
                                       _save ? m_profile : nullptr,
                                       [this, request](Vehicles::VehicleController* _car) { Shown(request, _car); }));
}

void GarageStage::Shown(int64_t _request, Vehicles::VehicleController* _car) {
    if (_request != m_request) {
        if (_car) Platform::Object::Destroy(&_car->gameObject());
        return;
    }
    m_vehicle = _car;
    if (!_car) return;
    for (Platform::AudioSource* source : _car->gameObject().GetComponentsInChildren<Platform::AudioSource>(true)) {
        source->mute = true;
    }
    _car->controlled = false;
    // Measured before the event, so that listeners read the radius and focus height of this car
    // and not of the one before.
    Measure(*_car);
    vehicleShown.Raise(_car);
}

// Changes only the look of the car on the spot; nothing is written to the profile. Does nothing
// while a car is still coming.
void GarageStage::PreviewPaint(const Vehicles::PaintSpec& _paint) {
    if (!m_vehicle) return;
    if (auto* paint = m_vehicle->gameObject().GetComponent<Vehicles::VehiclePaint>()) paint->Apply(_paint);
}

void GarageStage::SetFraming(Platform::Vec2 _shift, float _fill) {
    m_shiftTarget = _shift;
    // The lower limit also keeps m_fill, a divisor in wantedFov and wantedDistance, away from zero
    // while it eases.
    m_fillTarget = std::clamp(_fill, 0.3f, 1.2f);
}

void GarageStage::Orbit(float _dx, float _dy) {
    m_yaw += _dx;
    // With the default m_pitch of 9 degrees the camera's pitch stays between 3 and 39 degrees. The
    // yaw is left unbounded, as it only enters a rotation.
    m_pitchOffset = std::clamp(m_pitchOffset - _dy, -6.0f, 30.0f);
    m_lastInput = Platform::Time::unscaledTime();
}

// A positive _delta brings the camera closer. Unlike Orbit this leaves m_lastInput alone, so
// zooming does not hold off the circling, and idling does not undo the zoom.
void GarageStage::Zoom(float _delta) { m_zoom = std::clamp(m_zoom - _delta, 0.7f, 1.4f); }

// Joins the bounds of the enabled renderers into one box. Without any, the radius and focus height
// of the previous car stay in use.
void GarageStage::Measure(Vehicles::VehicleController& _car) {
    bool any = false;
    Platform::Bounds box;
    for (Platform::Renderer* renderer : _car.gameObject().GetComponentsInChildren<Platform::Renderer>()) {
        if (!renderer->enabled()) continue;
        // Smoke and trails reach far from the body and would shrink the car on screen.
        if (dynamic_cast<Platform::ParticleSystem*>(renderer) || dynamic_cast<Platform::TrailRenderer*>(renderer)) {
            continue;
        }
        const Platform::Bounds bounds = renderer->bounds();
        if (any) {
            box.Encapsulate(bounds);
        } else {
            box = bounds;
            any = true;
        }
    }
    if (!any) return;
    // The length of the extents is the radius of a sphere around the box, so the car fits from
    // every side and the framing need not change as the camera circles.
    m_radius = std::clamp(Platform::Length(box.extents), MinRadius, MaxRadius);
    m_focusHeight = std::clamp(box.center.y - _car.transform().position().y, 0.3f, 3.0f);
}

// The angle at which a sphere of m_radius / m_fill just fits the view from m_maxDistance, but
// never less than the base. By default a radius of 3 gives 2 * asin(3 / 11), about 32 degrees,
// raised to 42; a radius of 5 gives about 54. The 0.95 keeps the argument within asin's domain,
// and the inner max keeps the clamp's limits in order if m_maxFov is below the base.
float GarageStage::wantedFov() const {
    const float half = std::asin(std::min(0.95f, m_radius / m_fill / m_maxDistance)) * Platform::Rad2Deg;
    return std::clamp(2.0f * half, m_baseFov, std::max(m_baseFov, m_maxFov));
}

// The inverse of wantedFov: how far away the sphere fits the angle chosen there. By default a
// radius of 3 at 42 degrees gives 3 / sin(21), about 8.4; a radius of 5 gives 11, and zoomed out
// by 1.4 it would be 15.4 but stops at 11.88.
float GarageStage::wantedDistance() const {
    const float half = 0.5f * wantedFov() * Platform::Deg2Rad;
    return std::min(m_zoom * m_radius / m_fill / std::sin(half), m_maxDistance * DistanceSlack);
}

void GarageStage::LateUpdate() {
    // Unscaled time keeps the camera moving while the game's time is stopped.
    const float dt = Platform::Time::unscaledDeltaTime();
    if (Platform::Time::unscaledTime() - m_lastInput > IdleDelay) {
        m_yaw += dt * m_autoSpin;
        m_pitchOffset = Approach(m_pitchOffset, 0.0f, Platform::Clamp01(1.0f - std::exp(-1.5f * dt)));
    }
    const float k = Platform::Clamp01(1.0f - std::exp(-4.0f * dt));
    m_fill = Approach(m_fill, m_fillTarget, k);
    m_shift = Lerp(m_shift, m_shiftTarget, k);

    Platform::Camera* camera = m_camera.get();
    if (!camera) return;
    const float fov = wantedFov();
    const float distance = wantedDistance();
    const Vec3 pivot = m_vehicle ? m_vehicle->transform().position() : spot().position();
    const Vec3 focus = pivot + Up * m_focusHeight;
    const Platform::Quat orbit = Platform::Quat::Euler(m_pitch + m_pitchOffset, m_yaw, 0.0f);

    const float u = Platform::Clamp01(1.0f - std::exp(-5.0f * dt));
    Platform::Transform& eye = camera->transform();
    camera->fieldOfView = Approach(camera->fieldOfView, fov, u);
    const Vec3 position = Lerp(eye.position(), focus - orbit * Vec3{0.0f, 0.0f, 1.0f} * distance + Up * CameraRaise, u);
    eye.setPosition(position);

    // Turning the aim off the focus by these angles puts the focus at m_shift of the half-screen.
    const float tanHalf = std::tan(0.5f * camera->fieldOfView * Platform::Deg2Rad);
    // At 42 degrees a shift of 0.5 gives atan(0.384 * 0.5), about 10.9 degrees. The yaw is scaled
    // by the aspect because the field of view is the vertical one, and negated because turning
    // left moves the focus right.
    const float pitch = std::atan(tanHalf * m_shift.y) * Platform::Rad2Deg;
    const float yaw = -std::atan(tanHalf * camera->aspect() * m_shift.x) * Platform::Rad2Deg;
    const Platform::Quat look = Platform::Quat::LookRotation(focus - position, Up);
    const Platform::Quat aim = look * Platform::Quat::AngleAxis(yaw, Up) * Platform::Quat::AngleAxis(pitch, {1, 0, 0});
    eye.setRotation(Platform::Slerp(eye.rotation(), aim, u));
}

} // namespace Bentfold::Gameplay
