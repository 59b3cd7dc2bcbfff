#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

class KvSoftBody;

namespace Platform {
class Collider;
class RigidBody;
} // namespace Platform

namespace Bentfold::Vehicles {

// A trigger volume of water, on an object with a trigger collider. A soft body
// whose collider enters is braked by a splash, then lifted along the volume's
// up axis and slowed by the drag every physics step, and the IWaterReceiver
// components on its object hear when it enters and leaves. A car counts as one:
// however many of its colliders are inside, it splashes once, is lifted once
// per step and leaves with its last collider. Engine rigid bodies without a
// soft body float without gravity, damped, until their last collider leaves.
//
// The soft bodies' colliders move with a kinematic rigid body on the car's
// object (the vehicle controller adds one); a soft body without one is reported
// only when the volume itself carries a kinematic rigid body.
class WaterVolume final : public Platform::Component {
public:
    // Bodies whose mass times mass scale reaches this are heavy, kg.
    static constexpr float HeavyMass = 900.0f;

    float drag() const { return m_drag; }
    void Setup(float _drag);

protected:
    // "m_drag".
    void ReadSettings(const Platform::SettingsReader& _settings) override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Platform::Collider& _other) override;
    void OnTriggerStay(Platform::Collider& _other) override;
    void OnTriggerExit(Platform::Collider& _other) override;

private:
    // One soft body inside: the root on the collider's object and the bodies
    // under it, shared by all of the root's colliders inside.
    struct Entry {
        Platform::Ptr<KvSoftBody> root;
        std::vector<Platform::Ptr<KvSoftBody>> bodies;
        std::vector<float> masses;
        int32_t colliders = 0;
        std::uint64_t lastStep = 0; // the step it was last lifted in
    };
    // One engine rigid body inside, shared by its colliders inside.
    struct Floater {
        Platform::Ptr<Platform::RigidBody> body;
        int32_t colliders = 0;
        std::uint64_t lastStep = 0;
    };

    static Platform::RigidBody* FloatingBody(Platform::Collider& _collider);
    std::shared_ptr<Entry> MakeEntry(KvSoftBody& _root) const;
    void Splash(const Entry& _entry) const;
    void Lift(const Entry& _entry) const;
    void LeaveSoft(const std::shared_ptr<Entry>& _entry);
    static void LeaveRigid(Floater& _floater);
    // Everything inside leaves at once: the volume's object went inactive, so
    // the exits of its colliders cannot reach it.
    void ReleaseAll();

    float m_drag = 0.0f;
    std::map<const Platform::Collider*, std::shared_ptr<Entry>> m_inside;
    std::map<const Platform::Collider*, std::shared_ptr<Floater>> m_floating;
    std::uint64_t m_step = 1;
    Platform::Event<>::Token m_stepToken = 0;
};

} // namespace Bentfold::Vehicles
