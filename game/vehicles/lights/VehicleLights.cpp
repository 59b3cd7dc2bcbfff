/*
 * Keeps on/off flags for headlights, blinkers and beacons, and in each Update shows or hides the
 * lamp objects to match them and the controller's braking and reversing. The toggles change the
 * flags; with pop-up covers, a routine moves the covers and sets the headlight flag itself. Turn
 * signals take their phase from the playing tick sound, beacons from a timer. When the damage
 * component reports broken lamps, Break clears the flags, hides the lamps and stops the sounds,
 * after which Update and the toggles do nothing.
 */
#include "game/vehicles/lights/VehicleLights.h"

#include <cmath>

#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioResources.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/base/Quat.h"
#include "platform/base/Scalar.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Vehicles {

namespace {

constexpr float TickVolume = 1.0f;
constexpr float TickSpatialBlend = 0.5f;
constexpr float TickMinDistance = 8.0f;
constexpr float TickMaxDistance = 60.0f;

} // namespace

// One clip shared by all cars, loaded when the first of them signals.
std::shared_ptr<Platform::AudioClip> VehicleLights::s_tickClip;
bool VehicleLights::s_tickClipLoaded = false;

void VehicleLights::Setup(std::vector<Platform::Ptr<Platform::GameObject>> _head,
                          std::vector<Platform::Ptr<Platform::GameObject>> _turnLeft,
                          std::vector<Platform::Ptr<Platform::GameObject>> _turnRight, Platform::GameObject* _reverse,
                          Platform::GameObject* _brake, Platform::GameObject* _beacons,
                          Platform::GameObject* _beaconLeft, Platform::GameObject* _beaconRight,
                          Platform::AudioSource* _siren, std::vector<Platform::Ptr<Platform::Transform>> _popUps,
                          float _popUpOpenAngle) {
    m_head = std::move(_head);
    m_turnLeft = std::move(_turnLeft);
    m_turnRight = std::move(_turnRight);
    m_reverse = _reverse;
    m_brake = _brake;
    m_beacons = _beacons;
    m_beaconLeft = _beaconLeft;
    m_beaconRight = _beaconRight;
    m_siren = _siren;
    m_popUps = std::move(_popUps);
    m_popUpOpenAngle = _popUpOpenAngle;
    // Read here and in Awake, so the closed pose is known whether the covers come from Setup or
    // from the settings.
    ReadClosedAngle();
}

void VehicleLights::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_head", m_head);
    _settings.Read("m_turnLeft", m_turnLeft);
    _settings.Read("m_turnRight", m_turnRight);
    _settings.Read("m_reverse", m_reverse);
    _settings.Read("m_brake", m_brake);
    _settings.Read("m_beacons", m_beacons);
    _settings.Read("m_beaconLeft", m_beaconLeft);
    _settings.Read("m_beaconRight", m_beaconRight);
    _settings.Read("m_siren", m_siren);
    _settings.Read("m_popUps", m_popUps);
    _settings.Read("m_popUpOpenAngle", m_popUpOpenAngle);
}

void VehicleLights::Awake() {
    m_controller = gameObject().GetComponent<VehicleController>();
    if (!m_controller)
        Platform::Log::Warning("[Vehicles] '" + name() + "' has a VehicleLights without a VehicleController");
    m_damage = gameObject().GetComponent<VehicleDamage>();
    ReadClosedAngle();
}

void VehicleLights::ReadClosedAngle() {
    if (m_popUps.empty() || !m_popUps.front()) return;
    // Wrapped into (-180, 180], so a cover that rests a little below its axis opens the short way.
    float angle = Platform::EulerAngles(m_popUps.front()->localRotation).x;
    // For example 350 becomes -10, so opening to 45 turns 55 degrees forwards, not 305 back.
    if (angle > 180.0f) angle -= 360.0f;
    m_popUpClosedAngle = angle;
    m_popUpAngle = angle;
}

void VehicleLights::OnEnable() {
    // The token check prevents a second subscription. The handler captures this, so OnDisable has
    // to remove it.
    if (m_damage && !m_lightsToken) m_lightsToken = m_damage->lightsBreak.Add([this] { Break(); });
    // Lamps that broke while this was off stay broken.
    if (m_damage && m_damage->lightsBroken() && !m_broken) Break();
}

void VehicleLights::OnDisable() {
    if (m_damage && m_lightsToken) m_damage->lightsBreak.Remove(m_lightsToken);
    m_lightsToken = 0;
    // Deactivating the object stopped the covers where they were; the next toggle goes on from there.
    if (!gameObject().activeInHierarchy()) m_popUpMoving = false;
}

void VehicleLights::Update() {
    if (m_broken) return;
    m_blinkTimer -= Platform::Time::deltaTime();
    // The timer counts down and adds a period instead of restarting, so the overshoot of a frame
    // is not lost.
    if (m_blinkTimer <= 0.0f) m_blinkTimer += BlinkPeriod;
    const bool halfPhase = m_blinkTimer < BlinkPeriod / 2.0f;
    const bool turnPhase = TurnPhase(halfPhase);
    Show(m_turnLeft, m_leftBlinker && turnPhase);
    Show(m_turnRight, m_rightBlinker && turnPhase);
    // The two beacons use opposite halves of the period, so one is lit while the other is dark.
    Show(m_beaconLeft, halfPhase && m_beaconsOn);
    Show(m_beaconRight, !halfPhase && m_beaconsOn);
    if (m_controller) {
        Show(m_brake, m_controller->braking());
        Show(m_reverse, m_controller->reversing());
    }
    Show(m_head, m_headlights);
}

// Keeps the tick sound running while either blinker is on and returns whether the signal lamps are
// lit now. Both sides share the result, so with both on they flash together.
bool VehicleLights::TurnPhase(bool _halfPhase) {
    if (!m_leftBlinker && !m_rightBlinker) {
        if (m_tick && m_tick->isPlaying()) m_tick->Stop();
        return false;
    }
    if (!m_tick) MakeTick();
    if (!m_tick->isPlaying() && m_tick->isActiveAndEnabled()) {
        // Rewound, so signalling starts at the same point of the clip each time.
        m_tick->setTime(0.0f);
        m_tick->Play();
    }
    // Without a clip there is no sound to follow, and the timer's phase is used.
    if (!s_tickClip) return _halfPhase;
    // The lamps light with the relay's tick and go out with its tock half a cycle later.
    const float cycle = s_tickClip->length() / float(TickCycles);
    // Before the offset fmod gives a negative rest: with a cycle of 0.8 s and an offset of 0.1 s,
    // time 0.05 gives -0.05, then 0.75, which is in the dark half.
    float t = std::fmod(m_tick->time() - TickOffset, cycle);
    if (t < 0.0f) t += cycle;
    // Adding the cycle to a tiny negative rest can round to the cycle itself, which is the start
    // of the next one.
    if (t >= cycle) t = 0.0f;
    return t < cycle / 2.0f;
}

void VehicleLights::MakeTick() {
    if (!s_tickClipLoaded) {
        // Set before loading, so a failed load is not tried again for each car.
        s_tickClipLoaded = true;
        s_tickClip = Platform::AudioResources::Load(TickClipPath);
    }
    Platform::GameObject& object = Platform::GameObject::Create("TurnSignal", gameObject().scene());
    object.neverSaved = true;
    object.SetParent(&gameObject(), false);
    Platform::AudioSource& source = object.AddComponent<Platform::AudioSource>();
    // TurnPhase starts the sound, not the creation of the object.
    source.playOnAwake = false;
    source.setClip(s_tickClip);
    source.setLoop(true);
    source.volume = TickVolume;
    source.spatialBlend = TickSpatialBlend;
    source.minDistance = TickMinDistance;
    source.maxDistance = TickMaxDistance;
    m_tick = source;
}

void VehicleLights::ToggleHeadlights() {
    // A toggle during a cover move is dropped, not queued, so two routines cannot turn the covers
    // at once.
    if (m_broken || m_popUpMoving) return;
    if (m_popUps.empty()) {
        m_headlights = !m_headlights;
        return;
    }
    if (!gameObject().activeInHierarchy()) return;
    // Set before the start, so that a routine finishing in its first step has its own reset kept.
    m_popUpMoving = true;
    m_popUpRoutine = StartRoutine(MovePopUps(!m_headlights));
}

Platform::Routine VehicleLights::MovePopUps(bool _open) {
    const float target = _open ? m_popUpOpenAngle : m_popUpClosedAngle;
    // The lamps go out before the covers close and light only after they are open. A move cut
    // short thus leaves the flag off in both directions, and the next toggle opens.
    if (!_open) m_headlights = false;
    for (;;) {
        const float angle = Platform::MoveTowards(m_popUpAngle, target, PopUpSpeed * Platform::Time::deltaTime());
        // Only this frame's step is applied, about each cover's own x axis. The angle is measured
        // on the first cover, and the others keep their differing rest poses.
        const Platform::Quat turn = Platform::Quat::AngleAxis(angle - m_popUpAngle, {1.0f, 0.0f, 0.0f});
        m_popUpAngle = angle;
        for (const Platform::Ptr<Platform::Transform>& cover : m_popUps)
            if (cover) cover->localRotation = cover->localRotation * turn;
        if (Platform::Approximately(m_popUpAngle, target)) break;
        co_await Platform::NextFrame{};
    }
    if (_open) m_headlights = true;
    m_popUpMoving = false;
}

void VehicleLights::ToggleLeftBlinker() {
    if (!m_broken) m_leftBlinker = !m_leftBlinker;
}

void VehicleLights::ToggleRightBlinker() {
    if (!m_broken) m_rightBlinker = !m_rightBlinker;
}

void VehicleLights::ToggleBeacons() {
    // A car without a beacon object has no beacons to switch, so its siren stays untouched too.
    if (m_broken || !m_beacons) return;
    m_beaconsOn = !m_beaconsOn;
    if (!m_siren) return;
    if (!m_beaconsOn) {
        m_siren->Stop();
    } else if (m_siren->isActiveAndEnabled()) {
        m_siren->Play();
    }
}

void VehicleLights::Break() {
    // Reached from the damage event and from OnEnable; the flag lets the work run once.
    if (m_broken) return;
    m_broken = true;
    // Covers on their way stop there; nothing turns the headlights back on.
    if (m_popUpMoving && m_popUpRoutine) StopRoutine(m_popUpRoutine);
    m_popUpMoving = false;
    // Read before the flags are cleared, since it decides below whether the siren has to stop.
    const bool beaconsWereOn = m_beaconsOn;
    m_headlights = m_leftBlinker = m_rightBlinker = m_beaconsOn = false;
    Show(m_head, false);
    Show(m_turnLeft, false);
    Show(m_turnRight, false);
    Show(m_reverse, false);
    Show(m_brake, false);
    Show(m_beacons, false);
    Show(m_beaconLeft, false);
    Show(m_beaconRight, false);
    if (m_tick) m_tick->Stop();
    if (beaconsWereOn && m_siren) m_siren->Stop();
}

void VehicleLights::Show(const std::vector<Platform::Ptr<Platform::GameObject>>& _lamps, bool _on) {
    for (const Platform::Ptr<Platform::GameObject>& lamp : _lamps) Show(lamp, _on);
}

void VehicleLights::Show(const Platform::Ptr<Platform::GameObject>& _lamp, bool _on) {
    // Update calls this every frame, so SetActive is called only on a change; missing lamps are
    // skipped.
    if (_lamp && _lamp->activeSelf() != _on) _lamp->SetActive(_on);
}

} // namespace Bentfold::Vehicles
