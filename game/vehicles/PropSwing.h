#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

class KvConstraint;
class KvSoftBody;

namespace Bentfold::Vehicles {

// Swings a soft-body prop hung on a hinge (a log, a pendulum hammer) with a set
// amplitude and period: before each step of its body it pulls the body's angle
// about the hinge axis toward A sin(wt) by a small rigid rotation, at most
// MaxAngularPull per second. The hinge axis runs through two truss nodes. A
// prop whose hinge broke hangs free for good.
class PropSwing final : public Platform::Component {
public:
    // The largest pull, rad/s per second.
    static constexpr float MaxAngularPull = 1.5f;

    void Setup(KvSoftBody* _body, KvConstraint* _hinge);
    void SetAxisNodes(int32_t _nodeA, int32_t _nodeB);
    // Degrees.
    void setAmplitude(float _degrees) { m_amplitude = _degrees; }
    // Seconds; 0 swings at the pendulum's own period.
    void setPeriod(float _seconds) { m_period = _seconds; }
    void setGain(float _gain) { m_gain = _gain; }
    // Seconds to reach the full amplitude; 0 starts at it.
    void setRampTime(float _seconds) { m_rampTime = _seconds; }

    // rad/s; 0 until the first step that drove the body.
    float omega() const { return m_omega; }
    // The last pull given, rad/s.
    float lastPull() const { return m_lastPull; }

protected:
    // "m_body", "m_hinge", "m_axisNodeA", "m_axisNodeB", "m_amplitude",
    // "m_period", "m_gain", "m_rampTime".
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Subscribe();
    void Unsubscribe();
    void Step();

    Platform::Ptr<KvSoftBody> m_body;
    Platform::Ptr<KvConstraint> m_hinge;
    int32_t m_axisNodeA = 12;
    int32_t m_axisNodeB = 13;
    float m_amplitude = 55.0f;
    float m_period = 0.0f;
    float m_gain = 0.08f;
    float m_rampTime = 0.0f;
    std::vector<Platform::Vec3> m_pos;
    std::vector<Platform::Vec3> m_vel;
    float m_time = 0.0f;
    float m_omega = 0.0f;
    float m_phase = 0.0f;
    float m_lastPull = 0.0f;

    Platform::Ptr<KvSoftBody> m_subscribed; // the body whose step event holds Step
    Platform::Event<>::Token m_stepToken = 0;
};

} // namespace Bentfold::Vehicles
