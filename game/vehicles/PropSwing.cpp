/*
 * Drives the swing from the soft body's before-step event. Enabling the component or calling Setup
 * hooks Step to that event, and disabling it unhooks it. Each Step reads the truss nodes, reduces
 * them to one angle and one angular speed about the hinge axis, compares these with a sine target
 * and adds a limited spin to the body. The target runs on the component's own clock, which
 * advances only on steps that get as far as the drive.
 */
#include "game/vehicles/PropSwing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvPhysicsServices.h"

namespace Bentfold::Vehicles {

namespace {

constexpr float TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float Gravity = 9.81f;
// A centre of mass nearer the axis gives no usable angle, m.
constexpr float MinimumArm = 0.1f;

// _v without its component along _axis (kept whole for a zero axis).
Platform::Vec3 Across(Platform::Vec3 _v, Platform::Vec3 _axis) {
    if (Platform::LengthSquared(_axis) < std::numeric_limits<float>::denorm_min()) return _v;
    // Removes the whole component only if _axis has unit length, as the normalized axis in Step
    // does.
    return _v - _axis * Platform::Dot(_v, _axis);
}

} // namespace

// Unhooks before m_body changes, so the old body does not go on calling Step.
void PropSwing::Setup(KvSoftBody* _body, KvConstraint* _hinge) {
    Unsubscribe();
    m_body = _body;
    m_hinge = _hinge;
    if (isActiveAndEnabled()) Subscribe();
}

void PropSwing::SetAxisNodes(int32_t _nodeA, int32_t _nodeB) {
    m_axisNodeA = _nodeA;
    m_axisNodeB = _nodeB;
}

void PropSwing::ReadSettings(const Platform::SettingsReader& _settings) {
    _settings.Read("m_body", m_body);
    _settings.Read("m_hinge", m_hinge);
    _settings.Read("m_axisNodeA", m_axisNodeA);
    _settings.Read("m_axisNodeB", m_axisNodeB);
    _settings.Read("m_amplitude", m_amplitude);
    _settings.Read("m_period", m_period);
    _settings.Read("m_gain", m_gain);
    _settings.Read("m_rampTime", m_rampTime);
}

void PropSwing::OnEnable() { Subscribe(); }

void PropSwing::OnDisable() { Unsubscribe(); }

void PropSwing::Subscribe() {
    if (m_stepToken || !m_body) return;
    m_subscribed = m_body;
    m_stepToken = m_body->onBeforeStep.Add([this] { Step(); });
}

// Works on m_subscribed because m_body may already name another body. A nonzero token is the sign
// that Step is hooked.
void PropSwing::Unsubscribe() {
    if (!m_stepToken) return;
    if (KvSoftBody* body = m_subscribed.get()) body->onBeforeStep.Remove(m_stepToken);
    m_stepToken = 0;
    m_subscribed = nullptr;
}

void PropSwing::Step() {
    KvSoftBody* body = m_body.get();
    if (!body || !body->exists()) return;
    if (m_hinge && m_hinge->isBroken()) return;
    const int32_t count = body->nodeCount();
    // A negative index from a scene file would read before the buffers.
    if (m_axisNodeA < 0 || m_axisNodeB < 0 || m_axisNodeA >= count || m_axisNodeB >= count) return;

    if (m_pos.size() != static_cast<std::size_t>(count)) {
        m_pos.assign(count, Platform::Vec3{0.0f, 0.0f, 0.0f});
        m_vel.assign(count, Platform::Vec3{0.0f, 0.0f, 0.0f});
    }
    // The positions are used as offsets from the body's origin in world orientation: down is
    // applied unrotated below, and only the origin is added at the end.
    KvNative::TrussInstanceGetNodes(body->worldID(), body->trussInstanceID(), m_pos, m_vel, 0);

    const Platform::Vec3 nodeA = m_pos[m_axisNodeA];
    const Platform::Vec3 nodeB = m_pos[m_axisNodeB];
    const Platform::Vec3 axis = Platform::Normalized(nodeB - nodeA);
    const Platform::Vec3 pivot = (nodeA + nodeB) / 2.0f;

    Platform::Vec3 g{0.0f, 0.0f, 0.0f};
    Platform::Vec3 u{0.0f, 0.0f, 0.0f};
    int32_t others = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The plain mean of the nodes off the axis stands in for the centre of mass.
        if (i == m_axisNodeA || i == m_axisNodeB) continue;
        g += m_pos[i];
        u += m_vel[i];
        ++others;
    }
    if (others == 0) return;
    g /= static_cast<float>(others);
    u /= static_cast<float>(others);

    const Platform::Vec3 r = Across(g - pivot, axis);
    const float arm = Platform::Length(r);
    if (arm < MinimumArm) return;
    const Platform::Vec3 down = Across({0.0f, -1.0f, 0.0f}, axis);
    // Signed angle from hanging straight down. With the axis along +z and r = (1, -1, 0) both
    // arguments are 1, giving 45 degrees.
    const float theta = std::atan2(Platform::Dot(axis, Platform::Cross(down, r)), Platform::Dot(down, r));
    const float w = Platform::Dot(axis, Platform::Cross(r, u)) / Platform::LengthSquared(r);

    const float fullAmplitude = m_amplitude * DegToRad;
    // Fixed on the first driven step, so a later setPeriod has no effect. An arm of 1 m and 55
    // degrees give 2.006 s times 1.058, about 2.12 s.
    if (m_omega <= 0.0f) {
        m_phase = 0.0f;
        const float period = m_period > 0.0f
                                 ? m_period
                                 : TwoPi * std::sqrt(arm / Gravity) * (1.0f + fullAmplitude * fullAmplitude / 16.0f);
        m_omega = TwoPi / period;
    }

    const float dt = Platform::Time::fixedDeltaTime();
    m_time += dt;
    float amplitude = fullAmplitude;
    if (m_rampTime > 0.0f) amplitude *= std::clamp(m_time / m_rampTime, 0.0f, 1.0f);

    const float phase = m_omega * m_time + m_phase;
    const float targetAngle = amplitude * std::sin(phase);
    const float targetSpeed = amplitude * m_omega * std::cos(phase);
    const float limit = MaxAngularPull * dt;
    // Speed error plus angle error scaled by m_omega. With gain 0.08, errors of 0.5 rad/s and 0.1
    // rad and m_omega 3, this is 0.064; at a 0.02 s step the limit cuts it to 0.03.
    const float wanted = m_gain * (targetSpeed - w + m_omega * (targetAngle - theta));
    // A NaN would pass through the clamp and reach the body.
    if (!std::isfinite(wanted)) return;
    const float pull = std::clamp(wanted, -limit, limit);
    m_lastPull = pull;

    const Platform::Mat4 pose = body->currentTransform();
    const Platform::Vec3 origin{pose.c3.x, pose.c3.y, pose.c3.z};
    body->AddRigidVelocity({0.0f, 0.0f, 0.0f}, axis * pull, origin + pivot);
}

} // namespace Bentfold::Vehicles
