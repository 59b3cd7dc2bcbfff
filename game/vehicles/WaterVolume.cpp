/*
 * Floats and brakes whatever enters a water trigger, along two separate paths: engine rigid bodies
 * in m_floating and soft bodies in m_inside. Both maps are keyed by collider and share one record
 * among the colliders of a body, whose count equals the number of keys pointing at it. Enter
 * creates or joins a record, Stay applies forces at most once per m_step, and Exit or ReleaseAll
 * ends it. The step counter advances through a callback that Awake registers and OnDestroy
 * removes.
 */
#include "game/vehicles/WaterVolume.h"

#include <algorithm>

#include "game/vehicles/IWaterReceiver.h"
#include "platform/base/Vec3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvPhysicsServices.h"

namespace Bentfold::Vehicles {

namespace {

// Damping of a floating rigid body, and what it gets back on leaving.
constexpr float FloatLinearDamping = 0.99f;
constexpr float FloatAngularDamping = 0.8f;
constexpr float DryAngularDamping = 0.05f;
// Upward force per kilogram of a floating rigid body, N/kg.
constexpr float RigidLift = 1.1f;
// Splash factor on the velocity times mass for the root and the other bodies.
constexpr float RootSplash = 6.0f;
constexpr float OtherSplash = 4.0f;

// The factors of the splash and the lift by body: the root or another, light or heavy.
struct Factors {
    // The splash and the lift multiply these by a further number that is larger for the root, so
    // the columns are not final strengths.
    float rootLight, rootHeavy, otherLight, otherHeavy;
};
constexpr Factors SplashFactors{0.12f, 0.10f, 0.10f, 0.08f};
constexpr Factors LiftFactors{0.12f, 0.10f, 0.18f, 0.15f};

// Calls _each(body, mass, root, factor) for each live body of _entry.
template <class E, class F> void EachBody(const E& _entry, const Factors& _factors, float _heavyMass, F _each) {
    for (std::size_t i = 0; i < _entry.bodies.size(); ++i) {
        KvSoftBody* body = _entry.bodies[i].get();
        // A body can be destroyed while its entry lives on, so each one is checked on every pass.
        if (!body || !body->exists()) continue;
        const float mass = _entry.masses[i];
        const bool root = body == _entry.root.get();
        // The limit itself counts as heavy: 600 kg at a scale of 1.5 gives 900. The scale is read
        // on each pass, so a body can change class while inside, yet the mass handed to _each
        // stays unscaled.
        const bool heavy = !(mass * body->massScale() < _heavyMass);
        const float c = root ? (heavy ? _factors.rootHeavy : _factors.rootLight)
                             : (heavy ? _factors.otherHeavy : _factors.otherLight);
        _each(*body, mass, root, c);
    }
}

void TellReceivers(KvSoftBody& _root, bool _enter) {
    for (IWaterReceiver* receiver : _root.gameObject().GetComponents<IWaterReceiver>()) {
        if (_enter) {
            receiver->OnWaterEnter();
        } else {
            receiver->OnWaterExit();
        }
    }
}

} // namespace

void WaterVolume::Setup(float _drag) { m_drag = _drag; }

void WaterVolume::ReadSettings(const Platform::SettingsReader& _settings) { _settings.Read("m_drag", m_drag); }

void WaterVolume::Awake() {
    // Several colliders of one body report in the same step; the step number
    // lets the body be lifted once.
    m_stepToken = Platform::FrameLoop::afterRigidStep.Add([this] { ++m_step; });
}

void WaterVolume::OnDisable() {
    // Disabling only the component keeps the records and leaves the floating bodies as they are.
    if (!gameObject().activeInHierarchy()) ReleaseAll();
}

void WaterVolume::OnDestroy() {
    ReleaseAll();
    // The callback captures this and must not outlive the volume.
    if (m_stepToken) Platform::FrameLoop::afterRigidStep.Remove(m_stepToken);
    m_stepToken = 0;
}

Platform::RigidBody* WaterVolume::FloatingBody(Platform::Collider& _collider) {
    Platform::RigidBody* body = _collider.attachedRigidBody();
    // An object with a soft body is left to the m_inside path. Otherwise the rigid body that only
    // carries its colliders would get the floating damping and lose its gravity.
    if (!body || body->gameObject().GetComponent<KvSoftBody>()) return nullptr;
    return body;
}

std::shared_ptr<WaterVolume::Entry> WaterVolume::MakeEntry(KvSoftBody& _root) const {
    auto entry = std::make_shared<Entry>();
    entry->root = &_root;
    for (KvSoftBody* body : _root.gameObject().GetComponentsInChildren<KvSoftBody>()) {
        // The node masses are summed once, on entry. A body without a truss keeps mass 0, which
        // makes its impulses zero, while the drag in Lift does not depend on mass.
        float mass = 0.0f;
        if (const std::shared_ptr<KvTruss>& truss = body->truss()) {
            for (float nodeMass : truss->nodeMass) mass += nodeMass;
        }
        entry->bodies.emplace_back(body);
        entry->masses.push_back(mass);
    }
    return entry;
}

void WaterVolume::OnTriggerEnter(Platform::Collider& _other) {
    // A repeated enter of a known collider must not raise the count, or the body would never reach
    // zero and get its gravity back.
    if (Platform::RigidBody* body = FloatingBody(_other); body && !m_floating.contains(&_other)) {
        std::shared_ptr<Floater> floater;
        for (const auto& [collider, inside] : m_floating) {
            if (inside->body == body) floater = inside;
        }
        // The damping and gravity are switched only for the first collider of a body; later ones
        // just join its record.
        if (!floater) {
            floater = std::make_shared<Floater>();
            floater->body = body;
            body->linearDamping = FloatLinearDamping;
            body->angularDamping = FloatAngularDamping;
            body->useGravity = false;
        }
        ++floater->colliders;
        m_floating[&_other] = floater;
    }

    if (m_inside.contains(&_other)) return;
    KvSoftBody* root = _other.gameObject().GetComponent<KvSoftBody>();
    if (!root || !root->truss()) return;
    for (const auto& [collider, inside] : m_inside) {
        if (inside->root == root) {
            // Another collider of a body already inside: it splashed and was told.
            ++inside->colliders;
            m_inside[&_other] = inside;
            return;
        }
    }
    std::shared_ptr<Entry> entry = MakeEntry(*root);
    entry->colliders = 1;
    // Marks this step as used, so a body that has just splashed is first lifted in a later step. A
    // Floater starts at 0 while m_step starts at 1, so it can be lifted at once.
    entry->lastStep = m_step;
    m_inside[&_other] = entry;
    Splash(*entry);
    TellReceivers(*root, true);
}

void WaterVolume::Splash(const Entry& _entry) const {
    EachBody(_entry, SplashFactors, HeavyMass, [](KvSoftBody& _body, float _mass, bool _root, float _c) {
        const float k = _root ? RootSplash : OtherSplash;
        // The impulse opposes the motion with a share of the momentum: 0.12 * 6 = 0.72 for a light
        // root, 0.6 for a heavy one, 0.4 and 0.32 for the other bodies. Each share is below 1, so
        // it brakes without reversing.
        _body.ApplyImpulse(-_body.linearVelocity() * _mass * _c * k);
    });
}

void WaterVolume::OnTriggerStay(Platform::Collider& _other) {
    if (auto found = m_floating.find(&_other); found != m_floating.end()) {
        Floater& floater = *found->second;
        // Each collider of the body reports its own stay, so without this check a body with four
        // colliders would get four times the force.
        if (floater.lastStep != m_step && floater.body) {
            floater.lastStep = m_step;
            floater.body->AddForce(transform().up() * (floater.body->mass() * RigidLift));
        }
    }
    auto found = m_inside.find(&_other);
    if (found == m_inside.end()) return;
    Entry& entry = *found->second;
    if (entry.lastStep == m_step || !entry.root) return;
    entry.lastStep = m_step;
    Lift(entry);
}

void WaterVolume::Lift(const Entry& _entry) const {
    const Platform::Vec3 up = transform().up();
    // The share of velocity removed per step: a drag of 2 with a 0.02 s step takes 4 percent. The
    // cap at 1 keeps a large drag from turning the motion round.
    const float dragStep = std::min(m_drag * Platform::Time::fixedDeltaTime(), 1.0f);
    EachBody(_entry, LiftFactors, HeavyMass, [&](KvSoftBody& _body, float _mass, bool _root, float _c) {
        // A root gets 0.24 per kilogram when light and 0.20 when heavy, the others 0.18 and 0.15.
        // The amount is per step and not scaled by the step length, so changing the physics rate
        // changes the lift.
        _body.ApplyImpulse(up * (_mass * _c * (_root ? 2.0f : 1.0f)));
        if (m_drag > 0.0f) {
            _body.AddRigidVelocity(-_body.linearVelocity() * dragStep, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
        }
    });
}

void WaterVolume::OnTriggerExit(Platform::Collider& _other) {
    if (auto found = m_floating.find(&_other); found != m_floating.end()) {
        // The local pointer keeps the record alive after the erase, which may drop the last
        // reference in the map.
        std::shared_ptr<Floater> floater = found->second;
        m_floating.erase(found);
        if (--floater->colliders == 0) LeaveRigid(*floater);
    }
    if (auto found = m_inside.find(&_other); found != m_inside.end()) {
        std::shared_ptr<Entry> entry = found->second;
        m_inside.erase(found);
        if (--entry->colliders == 0) LeaveSoft(entry);
    }
}

void WaterVolume::LeaveRigid(Floater& _floater) {
    Platform::RigidBody* body = _floater.body.get();
    if (!body) return;
    body->useGravity = true;
    // These are fixed values, not the ones the body had before it entered.
    body->linearDamping = 0.0f;
    body->angularDamping = DryAngularDamping;
}

void WaterVolume::LeaveSoft(const std::shared_ptr<Entry>& _entry) {
    if (KvSoftBody* root = _entry->root.get()) TellReceivers(*root, false);
}

void WaterVolume::ReleaseAll() {
    std::vector<std::shared_ptr<Floater>> floaters;
    for (const auto& [collider, floater] : m_floating) {
        // Several colliders share one record, so duplicates are dropped to release each body and
        // tell each receiver once.
        if (std::find(floaters.begin(), floaters.end(), floater) == floaters.end()) floaters.push_back(floater);
    }
    std::vector<std::shared_ptr<Entry>> entries;
    for (const auto& [collider, entry] : m_inside) {
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
    }
    // The maps are emptied before the receivers are called, so nothing they trigger finds a stale
    // record here; the local lists keep the records alive.
    m_floating.clear();
    m_inside.clear();
    for (const std::shared_ptr<Floater>& floater : floaters) LeaveRigid(*floater);
    for (const std::shared_ptr<Entry>& entry : entries) LeaveSoft(entry);
}

} // namespace Bentfold::Vehicles
