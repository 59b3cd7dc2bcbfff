#pragma once

#include <memory>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Routine.h"

namespace Platform {
class AudioClip;
class AudioSource;
class GameObject;
class Transform;
} // namespace Platform

namespace Bentfold::Vehicles {

class VehicleController;
class VehicleDamage;

// The car's lamps, shown and hidden as objects: headlights (optionally behind pop-up covers that
// swing open first), blinkers that take their phase from the ticking relay sound, beacons in two
// alternating halves with an optional siren, brake and reverse lamps following the controller.
// When the car's lamps break, everything goes dark for good. Sits beside the VehicleController.
class VehicleLights final : public Platform::Component {
public:
    // The relay clip holds this many tick cycles.
    static constexpr int TickCycles = 10;
    // s, one blink (the beacons' on-off cycle without the clip).
    static constexpr float BlinkPeriod = 0.616f;
    // s into each cycle of the clip where the tick sounds.
    static constexpr float TickOffset = 0.01f;
    static constexpr const char* TickClipPath = "Audio/TurnSignal";
    // Degrees per second the pop-up covers turn.
    static constexpr float PopUpSpeed = 60.0f;

    bool headlights() const { return m_headlights; }
    bool leftBlinker() const { return m_leftBlinker; }
    bool rightBlinker() const { return m_rightBlinker; }
    bool beacons() const { return m_beaconsOn; }
    bool hasBeacons() const { return static_cast<bool>(m_beacons); }
    bool broken() const { return m_broken; }
    // The pop-up covers are on their way.
    bool popUpMoving() const { return m_popUpMoving; }
    // The relay's audio source, made when a blinker is first on.
    Platform::AudioSource* tick() const { return m_tick.get(); }

    // Lamp objects and pop-up covers (missing lists become empty ones), the siren and the
    // covers' open angle in degrees about their local x axis.
    void Setup(std::vector<Platform::Ptr<Platform::GameObject>> _head,
               std::vector<Platform::Ptr<Platform::GameObject>> _turnLeft,
               std::vector<Platform::Ptr<Platform::GameObject>> _turnRight, Platform::GameObject* _reverse,
               Platform::GameObject* _brake, Platform::GameObject* _beacons, Platform::GameObject* _beaconLeft,
               Platform::GameObject* _beaconRight, Platform::AudioSource* _siren,
               std::vector<Platform::Ptr<Platform::Transform>> _popUps, float _popUpOpenAngle);

    // Every toggle is ignored once the lamps are broken. With pop-ups the headlights come on
    // when the covers are open and go off before they close; a toggle while they move is ignored.
    void ToggleHeadlights();
    void ToggleLeftBlinker();
    void ToggleRightBlinker();
    // Ignored without a beacons object; starts or stops the siren with them.
    void ToggleBeacons();

protected:
    // "m_head", "m_turnLeft", "m_turnRight", "m_popUps" (arrays of object paths), "m_reverse",
    // "m_brake", "m_beacons", "m_beaconLeft", "m_beaconRight", "m_siren" (object paths),
    // "m_popUpOpenAngle" (degrees).
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // The turn phase: from the relay clip's playback time, or the blink timer's half-phase.
    bool TurnPhase(bool _halfPhase);
    void MakeTick();
    void ReadClosedAngle();
    Platform::Routine MovePopUps(bool _open);
    void Break();
    static void Show(const std::vector<Platform::Ptr<Platform::GameObject>>& _lamps, bool _on);
    static void Show(const Platform::Ptr<Platform::GameObject>& _lamp, bool _on);

    static std::shared_ptr<Platform::AudioClip> s_tickClip;
    static bool s_tickClipLoaded;

    Platform::Ptr<Platform::AudioSource> m_tick;
    std::vector<Platform::Ptr<Platform::GameObject>> m_head;
    std::vector<Platform::Ptr<Platform::GameObject>> m_turnLeft;
    std::vector<Platform::Ptr<Platform::GameObject>> m_turnRight;
    Platform::Ptr<Platform::GameObject> m_reverse;
    Platform::Ptr<Platform::GameObject> m_brake;
    Platform::Ptr<Platform::GameObject> m_beacons;
    Platform::Ptr<Platform::GameObject> m_beaconLeft;
    Platform::Ptr<Platform::GameObject> m_beaconRight;
    Platform::Ptr<Platform::AudioSource> m_siren;
    std::vector<Platform::Ptr<Platform::Transform>> m_popUps;
    float m_popUpOpenAngle = 0.0f;
    bool m_headlights = false;
    bool m_leftBlinker = false;
    bool m_rightBlinker = false;
    bool m_beaconsOn = false;
    Platform::Ptr<VehicleDamage> m_damage;
    float m_blinkTimer = 0.0f;
    float m_popUpClosedAngle = 0.0f;
    bool m_popUpMoving = false;
    // Degrees the covers stand at now, from the closed angle they had at creation.
    float m_popUpAngle = 0.0f;
    bool m_broken = false;
    Platform::Ptr<VehicleController> m_controller;
    Platform::RoutineHandle m_popUpRoutine;
    Platform::Event<>::Token m_lightsToken = 0;
};

} // namespace Bentfold::Vehicles
