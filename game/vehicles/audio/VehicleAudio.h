#pragma once

#include <memory>
#include <vector>

#include "game/vehicles/EngineEvent.h"
#include "game/vehicles/IEngineSounds.h"
#include "game/vehicles/ImpactLevel.h"
#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

namespace Platform {
class AudioClip;
class AudioSource;
} // namespace Platform

namespace Bentfold::Vehicles {

class VehicleController;
class VehicleDamage;

// The car's sound: the engine loop, its pitch following speed, gear and rpm; one-shots for the
// engine's start, stop and gear shifts on the effects source; a looping reverse sound while
// reversing; crash sounds by impact level and the sound of breaking lamps on the impact source.
// Sits beside the car's VehicleController (and VehicleDamage, for the crashes).
class VehicleAudio final : public Platform::Component, public IEngineSounds {
public:
    // The engine loop's pitch never goes outside these while the engine runs.
    static constexpr float MinPitch = 0.35f;
    static constexpr float MaxPitch = 2.0f;
    // Below this the car counts as standing and the pitch follows the throttle alone.
    static constexpr float RestSpeedKmh = 2.0f;
    static constexpr float StartStopVolume = 1.5f;
    static constexpr float ShiftVolume = 2.0f;

    // The engine loop's pitch: 0 while the engine does not run; standing, 2 x throttle;
    // moving, speedKmh / g / 1.3 + rpm / targetRpm with g the table's entry for the gear
    // (clamped to the table; 60 for an empty table, at least 1); clamped to MinPitch..MaxPitch.
    static float EnginePitch(bool _running, float _throttle, float _speedKmh, int _gear, float _engineRpm,
                             float _targetRpm, const std::vector<float>& _gearPitch);

    Platform::AudioSource* engineSource() const { return m_engineSource.get(); }
    Platform::AudioSource* effectsSource() const { return m_effectsSource.get(); }
    Platform::AudioSource* impactSource() const { return m_impactSource.get(); }
    // Made on the car's object the first time the car reverses with a reverse clip.
    Platform::AudioSource* reverseSource() const { return m_reverseSource.get(); }
    // km/h per unit of pitch, one entry per gear.
    const std::vector<float>& gearPitch() const { return m_gearPitch; }
    void setGearPitch(std::vector<float> _gearPitch) { m_gearPitch = std::move(_gearPitch); }
    const std::shared_ptr<Platform::AudioClip>& engineLoop() const { return m_engineLoop; }
    const std::shared_ptr<Platform::AudioClip>& startClip() const { return m_startClip; }
    const std::shared_ptr<Platform::AudioClip>& stopClip() const { return m_stopClip; }

    // Sources, engine clips, the gear pitch table (kept unless one with entries is given) and the
    // crash clips; before the car first runs, or later.
    void Setup(Platform::AudioSource* _engine, Platform::AudioSource* _effects, Platform::AudioSource* _impact,
               std::shared_ptr<Platform::AudioClip> _loop, std::shared_ptr<Platform::AudioClip> _start,
               std::shared_ptr<Platform::AudioClip> _stop, std::shared_ptr<Platform::AudioClip> _shift,
               std::shared_ptr<Platform::AudioClip> _reverse, std::vector<float> _gearPitch,
               std::shared_ptr<Platform::AudioClip> _weak, std::shared_ptr<Platform::AudioClip> _medium,
               std::shared_ptr<Platform::AudioClip> _strong, std::shared_ptr<Platform::AudioClip> _lights);
    // Each clip given replaces the stored one (none keeps it); the start clip's length becomes
    // the controller's start delay, and the engine source changes to the loop, playing on.
    void SetEngineClips(std::shared_ptr<Platform::AudioClip> _loop, std::shared_ptr<Platform::AudioClip> _start,
                        std::shared_ptr<Platform::AudioClip> _stop) override;
    void SetEffectClips(std::shared_ptr<Platform::AudioClip> _shift, std::shared_ptr<Platform::AudioClip> _reverse);
    void SetImpactClips(std::shared_ptr<Platform::AudioClip> _weak, std::shared_ptr<Platform::AudioClip> _medium,
                        std::shared_ptr<Platform::AudioClip> _strong, std::shared_ptr<Platform::AudioClip> _lights);

protected:
    // "m_engineSource", "m_effectsSource", "m_impactSource" (object paths); the clips as
    // built-in resource paths: "m_engineLoop", "m_startClip", "m_stopClip", "m_shiftClip",
    // "m_reverseClip", "m_crashWeak", "m_crashMedium", "m_crashStrong", "m_lightsBreak";
    // "m_gearPitch" (numbers).
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Sources made when none is set, the engine source looping the loop, the start delay.
    void Prepare();
    void UpdateStartDelay();
    void UpdateReverse();
    void OnEngineEvent(EngineEvent _event);
    void OnImpact(ImpactLevel _level);
    void OnLightsBreak();
    static void PlayOnce(Platform::AudioSource* _source, const std::shared_ptr<Platform::AudioClip>& _clip,
                         float _volume = 1.0f);
    void Unsubscribe();

    Platform::Ptr<Platform::AudioSource> m_engineSource;
    Platform::Ptr<Platform::AudioSource> m_effectsSource;
    Platform::Ptr<Platform::AudioSource> m_impactSource;
    std::shared_ptr<Platform::AudioClip> m_engineLoop;
    std::shared_ptr<Platform::AudioClip> m_startClip;
    std::shared_ptr<Platform::AudioClip> m_stopClip;
    std::shared_ptr<Platform::AudioClip> m_shiftClip;
    std::shared_ptr<Platform::AudioClip> m_reverseClip;
    std::vector<float> m_gearPitch{20.0f, 40.0f, 60.0f, 80.0f, 100.0f};
    std::shared_ptr<Platform::AudioClip> m_crashWeak;
    std::shared_ptr<Platform::AudioClip> m_crashMedium;
    std::shared_ptr<Platform::AudioClip> m_crashStrong;
    std::shared_ptr<Platform::AudioClip> m_lightsBreak;
    Platform::Ptr<VehicleDamage> m_damage;
    Platform::Ptr<Platform::AudioSource> m_reverseSource;
    Platform::Ptr<VehicleController> m_controller;
    bool m_awake = false;
    Platform::Event<EngineEvent>::Token m_engineToken = 0;
    Platform::Event<ImpactLevel, float>::Token m_impactToken = 0;
    Platform::Event<>::Token m_lightsToken = 0;
};

} // namespace Bentfold::Vehicles
