/*
 * Sorts each contact of the car's frame into one level, testing from the strongest threshold down,
 * and applies that level's consequences. The handler is registered between OnEnable and OnDisable
 * and feeds Classify, which reads the frame's velocity itself, so the outcome depends on the
 * motion at the time of the call as well as on the impulse. Lamp and glass states only get worse,
 * while the latch goes on and off with the contacts.
 */
#include "game/vehicles/VehicleDamage.h"

#include <cmath>

#include "game/vehicles/VehicleController.h"
#include "platform/base/Vec3.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvPhysicsServices.h"

namespace Bentfold::Vehicles {

namespace {

constexpr float KmhPerMs = 3.6f;
// Vertical speeds (km/h, upward positive) above which a level does not count:
// a car landing or scraping upward is not crashing.
constexpr float MediumRise = 0.4f;
constexpr float WeakRise = 0.5f;
constexpr float LightRise = 0.6f;

} // namespace

bool VehicleDamage::engineDamageEnabled = true;

void VehicleDamage::Setup(float _light, float _weak, float _medium, float _strong, std::vector<GlassPanel> _glass,
                          Platform::ParticleSystem* _engineSmoke) {
    SetThresholds(_light, _weak, _medium, _strong);
    m_glass = std::move(_glass);
    m_engineSmoke = _engineSmoke;
}

// Classify expects the four values in ascending order, since it tests from strong down to light.
void VehicleDamage::SetThresholds(float _light, float _weak, float _medium, float _strong) {
    m_light = _light;
    m_weak = _weak;
    m_medium = _medium;
    m_strong = _strong;
}

void VehicleDamage::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_light", m_light);
    _settings.Read("m_weak", m_weak);
    _settings.Read("m_medium", m_medium);
    _settings.Read("m_strong", m_strong);
    _settings.Read("m_engineSmoke", m_engineSmoke);
}

void VehicleDamage::Awake() {
    m_frame = gameObject().GetComponent<KvSoftBody>();
    m_controller = gameObject().GetComponent<VehicleController>();
}

void VehicleDamage::OnEnable() {
    if (!m_frame || m_collisionToken) return;
    m_collisionToken = m_frame->onCollision.Add(
        [this](const std::shared_ptr<const KvBody::Contact>& _contact) { Classify(*_contact); });
}

void VehicleDamage::OnDisable() {
    if (m_frame && m_collisionToken) m_frame->onCollision.Remove(m_collisionToken);
    m_collisionToken = 0;
}

void VehicleDamage::Classify(const KvBody::Contact& _contact) {
    if (!m_frame) return;
    const Platform::Vec3 velocity = m_frame->linearVelocity();
    const float forward = std::nearbyint(Platform::Dot(velocity, transform().forward()) * KmhPerMs);
    // Below about half a km/h along the forward axis the contact is ignored altogether, and the
    // latch keeps its state.
    if (forward == 0.0f) return;
    const float impulse = Platform::Length(_contact.totalImpulse);
    m_lastImpulse = impulse;
    // Fast driving forward raises every threshold in proportion; fast reverse does not.
    const float scale = forward > ScaleSpeed ? forward / ScaleSpeed : 1.0f;
    // At 180 km/h the scale is 1.5, so a strong threshold of 30 becomes 45.
    const float light = scale * m_light, weak = scale * m_weak, medium = scale * m_medium, strong = scale * m_strong;
    const float rise = Platform::Dot(velocity, transform().up()) * KmhPerMs;

    if (impulse < light && m_latched) {
        m_latched = false;
        return;
    }
    // Strong hits ignore the rise. Below that, a rise too high for one level can still pass a
    // weaker one: with the default thresholds an impulse of 25 at a rise of 0.45 km/h is reported
    // as Weak.
    if (impulse >= strong) {
        if (m_latched) return;
        BreakLamps();
        Report(ImpactLevel::Strong, impulse);
        SetGlass(2);
        // An engine already broken, for instance by water, gets no smoke from the hit.
        if (engineDamageEnabled && m_controller && !m_controller->engineBroken()) {
            if (m_engineSmoke) m_engineSmoke->Play();
            m_controller->BreakEngine();
        }
    } else if (rise <= MediumRise && impulse >= medium) {
        if (m_latched) return;
        BreakLamps();
        Report(ImpactLevel::Medium, impulse);
        SetGlass(1);
    } else if (rise <= WeakRise && impulse >= weak) {
        if (m_latched) return;
        BreakLamps();
        Report(ImpactLevel::Weak, impulse);
    } else if (rise <= LightRise && impulse >= light) {
        // A light touch breaks the lamps and sets the latch, but adds no damage and raises no
        // impact event.
        BreakLamps();
        m_latched = true;
    }
}

void VehicleDamage::BreakLamps() {
    if (m_lightsBroken) return;
    m_lightsBroken = true;
    lightsBreak.Raise();
}

void VehicleDamage::Report(ImpactLevel _level, float _impulse) {
    // Latch and sum are updated before the event, so listeners already see this hit in
    // totalDamage.
    m_latched = true;
    m_totalDamage += _impulse;
    impact.Raise(_level, _impulse);
}

// A strong hit can take intact glass straight to shattered; panels without a renderer or the
// needed material keep their look.
void VehicleDamage::SetGlass(int _state) {
    if (m_glassState >= _state) return;
    m_glassState = _state;
    for (GlassPanel& panel : m_glass) {
        const std::shared_ptr<Platform::Material>& material = _state == 1 ? panel.cracked : panel.shattered;
        if (!panel.renderer || !material) continue;
        std::vector<std::shared_ptr<Platform::Material>> materials = panel.renderer->sharedMaterials;
        for (int index : panel.materialIndices)
            if (index >= 0 && static_cast<std::size_t>(index) < materials.size())
                materials[static_cast<std::size_t>(index)] = material;
        panel.renderer->sharedMaterials = std::move(materials);
    }
}

} // namespace Bentfold::Vehicles
