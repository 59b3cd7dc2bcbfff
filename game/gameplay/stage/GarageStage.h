#pragma once

#include <cstdint>

#include "game/core/save/VehicleSave.h"
#include "game/vehicles/data/PaintSpec.h"
#include "game/vehicles/data/VehicleConfiguration.h"
#include "game/vehicles/data/VehicleDefinition.h"
#include "platform/base/Event.h"
#include "platform/base/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class Camera;
class Transform;
} // namespace Platform

namespace Bentfold::Vehicles {
class VehicleController;
}

namespace Bentfold::Gameplay {

class PlayerProfile;

// The display spot of the garage and its camera: shows one car, built by the
// vehicle factory 0.3 m above the spot, silent and not driven, and frames it so
// that it fills the chosen part of the screen at the chosen offset, circling it
// slowly when nobody touches it. Every show request runs to its end, so no load
// is left hanging; a car that comes for an older request is destroyed.
class GarageStage : public Platform::Component {
public:
    static constexpr float Lift = 0.3f;
    static constexpr float IdleDelay = 2.5f;

    Platform::Ptr<Platform::Transform> m_spot;
    Platform::Ptr<Platform::Camera> m_camera;
    float m_pitch = 9.0f;
    float m_autoSpin = 6.0f;
    float m_maxDistance = 11.0f;
    float m_maxFov = 60.0f;

    // The car shown, none while one is coming or after a failure.
    Vehicles::VehicleController* vehicle() const { return m_vehicle.get(); }
    // What was asked for last.
    const Vehicles::VehicleDefinition* shownVehicle() const { return m_shownVehicle; }
    const Vehicles::VehicleConfiguration* shownConfiguration() const { return m_shownConfiguration; }
    // After a requested car has come.
    Platform::Event<Vehicles::VehicleController*> vehicleShown;

    // Replaces the shown car; ignored for none. _save is the player's record of
    // the car, none for a car not owned (which then wears its template's paint).
    void Show(const Vehicles::VehicleDefinition* _vehicle, const Vehicles::VehicleConfiguration* _configuration,
              const VehicleSave* _save);
    void PreviewPaint(const Vehicles::PaintSpec& _paint);
    // _shift: where the car's focus sits, as fractions of the half-width and
    // half-height from the centre; _fill: how much of the view it takes.
    void SetFraming(Platform::Vec2 _shift, float _fill);
    // Touch orbit, degrees; holds off the automatic circling for a while.
    void Orbit(float _dx, float _dy);
    void Zoom(float _delta);

    // The framing asked for, which the view eases toward.
    Platform::Vec2 framingShift() const { return m_shiftTarget; }
    float framingFill() const { return m_fillTarget; }
    float yaw() const { return m_yaw; }
    float pitchOffset() const { return m_pitchOffset; }
    float radius() const { return m_radius; }
    float focusHeight() const { return m_focusHeight; }
    // The camera distance and field of view the framing asks for now.
    float wantedFov() const;
    float wantedDistance() const;

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void Shown(int64_t _request, Vehicles::VehicleController* _car);
    void Measure(Vehicles::VehicleController& _car);
    Platform::Transform& spot();

    PlayerProfile* m_profile = nullptr;
    Platform::Ptr<Vehicles::VehicleController> m_vehicle;
    const Vehicles::VehicleDefinition* m_shownVehicle = nullptr;
    const Vehicles::VehicleConfiguration* m_shownConfiguration = nullptr;
    int64_t m_request = 0;
    float m_yaw = 200.0f;
    float m_pitchOffset = 0.0f;
    float m_zoom = 1.0f;
    float m_lastInput = -10.0f;
    float m_baseFov = 42.0f;
    float m_radius = 3.0f;
    float m_focusHeight = 0.8f;
    Platform::Vec2 m_shift;
    Platform::Vec2 m_shiftTarget;
    float m_fill = 1.0f;
    float m_fillTarget = 1.0f;
};

} // namespace Bentfold::Gameplay
