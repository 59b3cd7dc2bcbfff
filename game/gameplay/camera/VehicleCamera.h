#pragma once

#include <array>

#include "game/gameplay/camera/CameraMode.h"
#include "platform/base/Vec2.h"
#include "platform/base/Vec3.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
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

// The camera of a drive, on the camera's object: a chase view that trails the car's direction
// of travel and pulls in before obstacles, the cockpit view on the car's cockpit anchor, a
// free-flying view for the sandbox, touch orbit and pinch zoom, and a field of view that widens
// with speed. It runs in the late pass on unscaled time, so it keeps following while the game
// is paused or slowed.
class VehicleCamera final : public Platform::Component {
public:
    static constexpr float FreeSpeed = 14.0f;
    static constexpr float FreeFastSpeed = 40.0f;
    static constexpr float MinZoom = 0.4f;
    static constexpr float MaxZoom = 2.6f;
    static constexpr int MaxHits = 16;

    // Chase pitch, degrees.
    float m_pitch = 11.0f;
    // Focus height as a share of the car's height above its bottom.
    float m_focusHeight = 0.55f;
    // Extra camera height as a share of the car's height.
    float m_lift = 0.35f;
    // Smoothing rate of the chase view, 1/s.
    float m_followSharpness = 6.0f;
    // Seconds after the last drag before the orbit eases back.
    float m_returnDelay = 1.8f;
    // Smallest chase distance, metres.
    float m_minDistance = 4.5f;
    // Field of view without settings, degrees.
    float m_baseFov = 62.0f;
    // Degrees added at 160 km/h and above.
    float m_speedFov = 14.0f;
    // Layers that push the chase camera in (bit n for layer n).
    int m_obstacles = Platform::Physics::AllLayers;

    CameraMode mode = CameraMode::Chase;
    bool freeMode = false;
    // Free-flight stick, -1..1: x sideways, y forward (the HUD writes it).
    Platform::Vec2 freeMove{0.0f, 0.0f};
    // Free-flight up and down, -1..1 (the HUD writes it).
    float freeLift = 0.0f;

    // The settings' field of view within 45..70 when the settings service is registered, else m_baseFov.
    float baseFov() const;
    Vehicles::VehicleController* target() const { return m_target.get(); }
    float zoom() const { return m_zoom; }
    float orbitYaw() const { return m_orbitYaw; }
    float orbitPitch() const { return m_orbitPitch; }
    float yaw() const { return m_yaw; }
    float carHeight() const { return m_carHeight; }
    float halfLength() const { return m_halfLength; }
    float fitDistance() const { return m_fitDistance; }
    float focusOffset() const { return m_focusOffset; }

    // Follows _car (none stops following), measures it and jumps to the chase view behind it.
    void SetTarget(Vehicles::VehicleController* _car);
    // Jumps to where the current view wants the camera.
    void Snap();
    // Chase to cockpit and back; stays in the chase view for a car without a cockpit anchor.
    void CycleMode();
    void SetFreeMode(bool _on);
    // A touch drag, degrees: turns the free view, else orbits the car.
    void Drag(float _dx, float _dy);
    // A pinch: moves the free camera _amount x 10 m along its view, else scales the chase distance.
    void Zoom(float _amount);

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void LateUpdate() override;

private:
    void Measure();
    bool CockpitView() const;
    void ResetOrbit();
    void CockpitUpdate();
    void ChaseUpdate(float _dt);
    void FreeUpdate(float _dt);
    void MoveFov(float _target, float _share);

    float m_freeYaw = 0.0f;
    float m_freePitch = 0.0f;
    Platform::Ptr<Platform::Camera> m_camera;
    Platform::Ptr<Vehicles::VehicleController> m_target;
    // The target's anchors, when it has any.
    bool m_anchored = false;
    Platform::Ptr<Platform::Transform> m_chasePivot;
    float m_chaseDistance = 7.0f;
    Platform::Ptr<Platform::Transform> m_cockpit;
    float m_yaw = 0.0f;
    float m_orbitYaw = 0.0f;
    float m_orbitPitch = 0.0f;
    float m_lastDrag = -10.0f;
    float m_zoom = 1.0f;
    float m_focusOffset = 0.8f;
    float m_carHeight = 1.5f;
    float m_fitDistance = 0.0f;
    float m_halfLength = 2.0f;
    std::array<Platform::RaycastHit, MaxHits> m_hits{};
};

} // namespace Bentfold::Gameplay
