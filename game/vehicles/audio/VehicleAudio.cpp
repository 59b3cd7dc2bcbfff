/*
 * Gives a car its engine loop, one-shot effects and reverse sound. Update polls the controller for
 * the loop's pitch and the reverse state, while engine, impact and light events trigger single
 * clips through PlayOnce. Setup and ReadSettings supply clips and sources, and Prepare, run from
 * Awake and by any later Setup, creates the missing sources and puts the loop on the engine
 * source. OnEnable subscribes and starts the loop, so it relies on Awake having found the
 * controller and the damage component.
 */
#include "game/vehicles/audio/VehicleAudio.h"

#include <algorithm>

#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioResources.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"

namespace Bentfold::Vehicles {

namespace {

// km/h per unit of pitch for a car whose table is empty.
constexpr float DefaultGearPitch = 60.0f;
// Seconds the engine start takes without a start clip.
constexpr float DefaultStartDelay = 1.0f;
constexpr float SpeedPerPitch = 1.3f;

} // namespace

float VehicleAudio::EnginePitch(bool _running, float _throttle, float _speedKmh, int _gear, float _engineRpm,
                                float _targetRpm, const std::vector<float>& _gearPitch) {
    // A silent loop while the engine is off or starting: the start and stop clips carry the
    // sound then, and they begin and end at the pitch the loop idles at.
    if (!_running) return 0.0f;
    float pitch;
    if (_speedKmh < RestSpeedKmh) {
        // Near standstill the throttle alone sets the pitch, so revving is heard: half throttle
        // gives 1 before the clamp.
        pitch = 2.0f * _throttle;
    } else {
        float perGear = DefaultGearPitch;
        // A gear outside the table takes the nearest entry: with three entries, gear 5 reads the
        // last and gear -1 the first.
        if (!_gearPitch.empty()) perGear = _gearPitch[std::size_t(std::clamp(_gear, 0, int(_gearPitch.size()) - 1))];
        // At 78 km/h with the default of 60, the speed part is 78 / 60 / 1.3 = 1; 2000 rpm of a
        // 4000 target adds 0.5, giving 1.5 before the clamp. The lower bounds of 1 keep zero
        // entries and a zero target from dividing by zero.
        pitch = _speedKmh / std::max(1.0f, perGear) / SpeedPerPitch + _engineRpm / std::max(1.0f, _targetRpm);
    }
    return std::clamp(pitch, MinPitch, MaxPitch);
}

void VehicleAudio::Setup(Platform::AudioSource* _engine, Platform::AudioSource* _effects,
                         Platform::AudioSource* _impact, std::shared_ptr<Platform::AudioClip> _loop,
                         std::shared_ptr<Platform::AudioClip> _start, std::shared_ptr<Platform::AudioClip> _stop,
                         std::shared_ptr<Platform::AudioClip> _shift, std::shared_ptr<Platform::AudioClip> _reverse,
                         std::vector<float> _gearPitch, std::shared_ptr<Platform::AudioClip> _weak,
                         std::shared_ptr<Platform::AudioClip> _medium, std::shared_ptr<Platform::AudioClip> _strong,
                         std::shared_ptr<Platform::AudioClip> _lights) {
    // A source not given keeps the one there is, so a later Setup makes no second set.
    if (_engine) m_engineSource = _engine;
    if (_effects) m_effectsSource = _effects;
    if (_impact) m_impactSource = _impact;
    // The three engine clips are replaced even by null here, whereas SetEngineClips keeps the
    // current clip for a null argument.
    m_engineLoop = std::move(_loop);
    m_startClip = std::move(_start);
    m_stopClip = std::move(_stop);
    SetEffectClips(std::move(_shift), std::move(_reverse));
    if (!_gearPitch.empty()) m_gearPitch = std::move(_gearPitch);
    SetImpactClips(std::move(_weak), std::move(_medium), std::move(_strong), std::move(_lights));
    // Before Awake the controller is not looked up yet, so Prepare is left to Awake.
    if (m_awake) Prepare();
}

void VehicleAudio::SetEngineClips(std::shared_ptr<Platform::AudioClip> _loop,
                                  std::shared_ptr<Platform::AudioClip> _start,
                                  std::shared_ptr<Platform::AudioClip> _stop) {
    if (_loop) m_engineLoop = std::move(_loop);
    if (_start) m_startClip = std::move(_start);
    if (_stop) m_stopClip = std::move(_stop);
    // The start clip may have changed, and the controller's delay has to match its length.
    UpdateStartDelay();
    // An unchanged loop is left alone, so calling this again does not restart the engine sound.
    if (m_engineSource && m_engineLoop && m_engineSource->clip() != m_engineLoop) {
        m_engineSource->setClip(m_engineLoop);
        // Update changes only the pitch, so a new clip must be started here. If the component is
        // not enabled yet, OnEnable starts it.
        if (isActiveAndEnabled() && m_engineSource->isActiveAndEnabled()) m_engineSource->Play();
    }
}

void VehicleAudio::SetEffectClips(std::shared_ptr<Platform::AudioClip> _shift,
                                  std::shared_ptr<Platform::AudioClip> _reverse) {
    // Null is stored as given and silences that sound.
    m_shiftClip = std::move(_shift);
    m_reverseClip = std::move(_reverse);
}

void VehicleAudio::SetImpactClips(std::shared_ptr<Platform::AudioClip> _weak,
                                  std::shared_ptr<Platform::AudioClip> _medium,
                                  std::shared_ptr<Platform::AudioClip> _strong,
                                  std::shared_ptr<Platform::AudioClip> _lights) {
    m_crashWeak = std::move(_weak);
    m_crashMedium = std::move(_medium);
    m_crashStrong = std::move(_strong);
    m_lightsBreak = std::move(_lights);
}

void VehicleAudio::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_engineSource", m_engineSource);
    _settings.Read("m_effectsSource", m_effectsSource);
    _settings.Read("m_impactSource", m_impactSource);
    Platform::AudioResources::Read(_settings, "m_engineLoop", m_engineLoop);
    Platform::AudioResources::Read(_settings, "m_startClip", m_startClip);
    Platform::AudioResources::Read(_settings, "m_stopClip", m_stopClip);
    Platform::AudioResources::Read(_settings, "m_shiftClip", m_shiftClip);
    Platform::AudioResources::Read(_settings, "m_reverseClip", m_reverseClip);
    std::vector<float> gearPitch;
    // Read into a local first, so a missing or empty table leaves the current one in place.
    if (_settings.Read("m_gearPitch", gearPitch) && !gearPitch.empty()) m_gearPitch = std::move(gearPitch);
    Platform::AudioResources::Read(_settings, "m_crashWeak", m_crashWeak);
    Platform::AudioResources::Read(_settings, "m_crashMedium", m_crashMedium);
    Platform::AudioResources::Read(_settings, "m_crashStrong", m_crashStrong);
    Platform::AudioResources::Read(_settings, "m_lightsBreak", m_lightsBreak);
}

void VehicleAudio::Awake() {
    m_controller = gameObject().GetComponent<VehicleController>();
    if (!m_controller)
        Platform::Log::Warning("[Vehicles] '" + name() + "' has a VehicleAudio without a VehicleController");
    m_damage = gameObject().GetComponent<VehicleDamage>();
    // Set before Prepare; from now on Setup applies its changes at once.
    m_awake = true;
    Prepare();
}

void VehicleAudio::Prepare() {
    auto made = [this] {
        Platform::AudioSource& source = gameObject().AddComponent<Platform::AudioSource>();
        // A new source must stay quiet until it is told to play.
        source.playOnAwake = false;
        return Platform::Ptr<Platform::AudioSource>(source);
    };
    if (!m_engineSource) m_engineSource = made();
    if (!m_effectsSource) m_effectsSource = made();
    // Must follow the creation of the effects source. Crashes then share it, and being one-shots
    // they need no clip of their own set on it.
    if (!m_impactSource) m_impactSource = m_effectsSource;
    m_engineSource->setLoop(true);
    // With three nulls no clip changes; the call only sets the start delay and puts the stored
    // loop on the engine source.
    SetEngineClips(nullptr, nullptr, nullptr);
}

void VehicleAudio::UpdateStartDelay() {
    // Makes the engine start last as long as its clip, or one second without one. Without a
    // controller nothing is written.
    if (m_controller) m_controller->startDelay = m_startClip ? m_startClip->length() : DefaultStartDelay;
}

void VehicleAudio::OnEnable() {
    if (m_controller && !m_engineToken)
        m_engineToken = m_controller->engineEvent.Add([this](EngineEvent _event) { OnEngineEvent(_event); });
    // m_impactToken stands for both damage subscriptions, which are added and removed together.
    if (m_damage && !m_impactToken) {
        m_impactToken = m_damage->impact.Add([this](ImpactLevel _level, float) { OnImpact(_level); });
        m_lightsToken = m_damage->lightsBreak.Add([this] { OnLightsBreak(); });
    }
    // Starts a loop that is not playing, whether it was stopped or its clip was set before the
    // component was enabled. It plays with the engine off too, at pitch 0.
    if (m_engineSource && m_engineSource->clip() && m_engineSource->isActiveAndEnabled() &&
        !m_engineSource->isPlaying())
        m_engineSource->Play();
}

void VehicleAudio::OnDisable() { Unsubscribe(); }

void VehicleAudio::Unsubscribe() {
    if (m_controller && m_engineToken) m_controller->engineEvent.Remove(m_engineToken);
    if (m_damage && m_impactToken) {
        m_damage->impact.Remove(m_impactToken);
        m_damage->lightsBreak.Remove(m_lightsToken);
    }
    // Cleared tokens let the next OnEnable subscribe again; the callbacks capture this, so none
    // may stay behind.
    m_engineToken = m_impactToken = m_lightsToken = 0;
}

void VehicleAudio::Update() {
    if (!m_controller) return;
    if (m_engineSource) {
        const VehicleController& car = *m_controller;
        m_engineSource->setPitch(EnginePitch(car.engineRunning(), car.throttle(), car.speedKmh(), car.gear(),
                                             car.engineRpm(), car.drivetrain().targetRpm, m_gearPitch));
    }
    UpdateReverse();
}

void VehicleAudio::UpdateReverse() {
    // Uses m_controller unchecked and relies on the test in Update.
    if (m_controller->reversing() && m_reverseClip) {
        // The source is made on the first reverse with a clip, so a car that never reverses has
        // none.
        if (!m_reverseSource) {
            Platform::AudioSource& source = gameObject().AddComponent<Platform::AudioSource>();
            source.playOnAwake = false;
            source.setLoop(true);
            // Copied once, so that the reverse sound is placed in space like the other effects.
            if (m_effectsSource) source.spatialBlend = m_effectsSource->spatialBlend;
            m_reverseSource = source;
        }
        // Set on each reversing frame, so a clip exchanged through SetEffectClips is picked up
        // without leaving reverse.
        m_reverseSource->setClip(m_reverseClip);
        if (!m_reverseSource->isPlaying() && m_reverseSource->isActiveAndEnabled()) m_reverseSource->Play();
    } else if (m_reverseSource && m_reverseSource->isPlaying()) {
        m_reverseSource->Stop();
    }
}

void VehicleAudio::OnEngineEvent(EngineEvent _event) {
    switch (_event) {
    case EngineEvent::Starting:
        PlayOnce(m_effectsSource.get(), m_startClip, StartStopVolume);
        break;
    case EngineEvent::Stopped:
    // A breakdown sounds like a normal stop.
    case EngineEvent::Broken:
        PlayOnce(m_effectsSource.get(), m_stopClip, StartStopVolume);
        break;
    case EngineEvent::GearShift:
        PlayOnce(m_effectsSource.get(), m_shiftClip, ShiftVolume);
        break;
    // Nothing to play: the start clip began with Starting, and the loop becomes audible through
    // EnginePitch once the engine runs.
    case EngineEvent::Started:
        break;
    }
}

void VehicleAudio::OnImpact(ImpactLevel _level) {
    switch (_level) {
    case ImpactLevel::Strong:
        PlayOnce(m_impactSource.get(), m_crashStrong);
        break;
    case ImpactLevel::Medium:
        PlayOnce(m_impactSource.get(), m_crashMedium);
        break;
    case ImpactLevel::Weak:
        PlayOnce(m_impactSource.get(), m_crashWeak);
        break;
    // The lightest contacts are kept silent.
    case ImpactLevel::Light:
        break;
    }
}

void VehicleAudio::OnLightsBreak() { PlayOnce(m_impactSource.get(), m_lightsBreak); }

void VehicleAudio::PlayOnce(Platform::AudioSource* _source, const std::shared_ptr<Platform::AudioClip>& _clip,
                            float _volume) {
    // A missing source or clip just means no sound, so callers pass theirs unchecked.
    if (_source && _clip && _source->isActiveAndEnabled()) _source->PlayOneShot(_clip, _volume);
}

} // namespace Bentfold::Vehicles
