#pragma once

#include <memory>
#include <vector>

#include "game/vehicles/GlassPanel.h"
#include "game/vehicles/ImpactLevel.h"
#include "platform/base/Event.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "runtime/components/KvBody.h"

class KvSoftBody;

namespace Bentfold::Vehicles {

class VehicleController;

// Turns the collision reports of a car's frame into game events: four impact
// levels by the contact impulse (the thresholds grow with the speed above
// 120 km/h), lamps that break for good, windows that crack and shatter, the
// damage sum of the run, and an engine that breaks on strong hits. A latch
// reports a sustained contact once until a contact below the light threshold
// clears it. The dents themselves are the frame's own plasticity.
class VehicleDamage final : public Platform::Component {
public:
    // Strong hits break the engine (the player's setting).
    static bool engineDamageEnabled;

    // Impulses from the forward speed that start scaling the thresholds, km/h.
    static constexpr float ScaleSpeed = 120.0f;

    // Raised for weak, medium and strong hits with the contact impulse.
    Platform::Event<ImpactLevel, float> impact;
    // Raised once, when the lamps break.
    Platform::Event<> lightsBreak;

    // 0 intact, 1 cracked, 2 shattered; never goes down.
    int glassState() const { return m_glassState; }
    bool lightsBroken() const { return m_lightsBroken; }
    float lastImpulse() const { return m_lastImpulse; }
    // Sum of the impulses of every weak, medium and strong hit.
    float totalDamage() const { return m_totalDamage; }
    std::vector<GlassPanel>& glass() { return m_glass; }
    Platform::Ptr<Platform::ParticleSystem>& engineSmoke() { return m_engineSmoke; }

    void Setup(float _light, float _weak, float _medium, float _strong, std::vector<GlassPanel> _glass,
               Platform::ParticleSystem* _engineSmoke);
    void SetThresholds(float _light, float _weak, float _medium, float _strong);

    // Classifies one collision report of the frame.
    void Classify(const KvBody::Contact& _contact);

protected:
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void BreakLamps();
    void Report(ImpactLevel _level, float _impulse);
    void SetGlass(int _state);

    float m_light = 1.0f;
    float m_weak = 10.0f;
    float m_medium = 20.0f;
    float m_strong = 30.0f;
    std::vector<GlassPanel> m_glass;
    Platform::Ptr<Platform::ParticleSystem> m_engineSmoke;
    int m_glassState = 0;
    bool m_lightsBroken = false;
    float m_lastImpulse = 0.0f;
    float m_totalDamage = 0.0f;
    Platform::Ptr<KvSoftBody> m_frame;
    Platform::Ptr<VehicleController> m_controller;
    bool m_latched = false;
    Platform::Event<const std::shared_ptr<const KvBody::Contact>&>::Token m_collisionToken = 0;
};

} // namespace Bentfold::Vehicles
