/*
 * Carries an engine body's motion into the soft-body world and back each step. OnBeforeRigidStep
 * records the pose, OnBeforeStep turns the change since then into velocities for the rigid
 * instance, and OnAfterStep writes the advanced result back as the interaction mode demands. The
 * m_prev fields link these three calls, so they have to run in that order within a step.
 * CreateRigidBody makes the rigid record, world object, instance and shape that they work on, and
 * DestroyRigidBody takes them down.
 */
#include "runtime/components/KvRigidBody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "platform/scene/Time.h"
#include "runtime/native/KvNative.h"

using Platform::Quat;
using Platform::Vec3;

namespace {

const Vec3 Zero{0.0f, 0.0f, 0.0f};

// Not a number fails the comparison and so gives the minimum; std::max(_value, _minimum) would let
// it through.
float AtLeast(float _value, float _minimum) { return _value >= _minimum ? _value : _minimum; }

} // namespace

float KvRigidBody::mass() const {
    const Platform::RigidBody* body = m_rigidBody.get();
    // Before creation nothing is cached, so the object itself is searched. A body of mass 2 with
    // massScale 3 reads 6.
    if (!body) body = gameObject().GetComponent<Platform::RigidBody>();
    return body ? body->mass() * massScale : std::numeric_limits<float>::infinity();
}

KvColliderShape KvRigidBody::DetectCollisionType() const {
    using Kind = KvColliderShape::Kind;
    if (collision == CollisionType::Inherit) {
        KvColliderShape inherited = KvColliderShape::Inherit(gameObject());
        // A rigid body has no terrain geometry.
        if (inherited.kind == Kind::Terrain) inherited = KvColliderShape();
        return inherited;
    }
    // By the value of CollisionType, None to Sphere.
    static constexpr Kind Kinds[] = {Kind::None, Kind::Mesh, Kind::Convex, Kind::Box, Kind::Capsule, Kind::Sphere};
    // Inherit (6) would index past the six entries, so the branch above has to return first. Box
    // (3) picks Kinds[3]; the table and the enum must keep the same order.
    return KvColliderShape::Explicit(Kinds[static_cast<int32_t>(collision)], mesh, nullptr, shapeCenter, shapeSize,
                                     static_cast<int32_t>(capsuleDirection));
}

// q and -q are the same turn; the one with w >= 0 is the short way, so a small
// turn never reads as nearly a whole one.
Vec3 KvRigidBody::AngularVelocity(Quat _rotation, Quat _previous, float _step) {
    // The inverse stands on the right so that the turn comes out in world axes; swapped, it would
    // be in the body's own.
    Quat turn = _rotation * Platform::Inverse(_previous);
    if (turn.w < 0.0f) turn = {-turn.x, -turn.y, -turn.z, -turn.w};
    // Rounding can leave w slightly above 1, where acos gives not a number.
    const float w = std::min(turn.w, 1.0f);
    const float sine = std::sqrt(std::max(1.0f - w * w, 0.0f));
    // With hardly any turn the axis is undefined and the division below would blow up.
    if (sine < 1.1920929e-7f) return Zero;
    const float angle = 2.0f * std::acos(w);
    // (x, y, z) has the length `sine`, so dividing by it leaves a unit axis. A quarter turn about
    // Y in 0.02 s has w = y = 0.7071 and angle 1.5708, giving 78.54 rad/s about Y.
    return Vec3{turn.x, turn.y, turn.z} * (angle / sine / _step);
}

void KvRigidBody::Reset() {
    KvBody::Reset();
    collision = KvColliderShape::HasCollider(gameObject()) ? CollisionType::Inherit : CollisionType::None;
}

void KvRigidBody::Validate() {
    KvBody::Validate();
    massScale = AtLeast(massScale, MinimumMassScale);
    shapeSize.x = std::max(shapeSize.x, 0.0f);
    shapeSize.z = std::max(shapeSize.z, 0.0f);
    // A capsule's height includes both round ends, so it can't be less than two radii: radius 0.5
    // with height 0.3 becomes height 1. The radius is clamped first because this line reads it.
    shapeSize.y = std::max(shapeSize.y, collision == CollisionType::Capsule ? 2.0f * shapeSize.x : 0.0f);
}

// --- Lifecycle ---

void KvRigidBody::Create() {
    // DestroyRigidBody serves as the undo step, so it has to cope with a creation that stopped
    // partway.
    CreateOrUndo([this] { CreateRigidBody(); }, [this] { DestroyRigidBody(); });
}

void KvRigidBody::Destroy() {
    DestroyRigidBody();
    KvComponent::Destroy();
}

void KvRigidBody::CreateRigidBody() {
    Platform::RigidBody* body = gameObject().GetComponent<Platform::RigidBody>();
    // Thrown before any native record is made, so m_rigidID is still -1 here.
    if (!body) throw std::logic_error("KvRigidBody on '" + gameObject().name + "' needs a RigidBody on its object");
    m_rigidBody = body;
    const float scale = AtLeast(massScale, MinimumMassScale);
    m_rigidID = KvNative::CreateRigid();
    KvNative::RigidSetType(m_rigidID, static_cast<int32_t>(interaction));
    // Inertia grows in proportion to mass, so both take the same factor; the centre of mass and
    // the inertia axes don't depend on it.
    KvNative::RigidSetMass(m_rigidID, body->mass() * scale, body->centerOfMass(), body->inertiaTensor() * scale,
                           body->inertiaTensorRotation());

    CreateBody();
    m_rigidInstanceID = KvNative::WorldObjectAttachRigid(m_worldID, m_objectID, m_rigidID);
    if (collision != CollisionType::None)
        m_shape.Create(m_worldID, m_objectID, DetectCollisionType(), AtLeast(margin, MinimumMargin));

    // Both sides start in the same state. Were the engine body left awake, the first OnBeforeStep
    // would activate the world object after all.
    if (spawnActive)
        KvNative::WorldObjectSetActive(m_worldID, m_objectID, true);
    else
        body->Sleep();
    // With deactivation off, a zero speed limit and the longest possible time keep the instance
    // from falling asleep by itself.
    KvNative::RigidInstanceSetDeactivationSpeed(m_worldID, m_rigidInstanceID, deactivation ? deactivationSpeed : 0.0f);
    KvNative::RigidInstanceSetDeactivationTime(m_worldID, m_rigidInstanceID,
                                               deactivation ? deactivationTime : std::numeric_limits<float>::max());
}

// The world object first, then the shape, collider and rigid record it used.
void KvRigidBody::DestroyRigidBody() {
    DestroyBody();
    m_shape.Destroy();
    if (KvNative::RigidExists(m_rigidID)) KvNative::DestroyRigid(m_rigidID);
    m_rigidID = -1;
}

// --- Per step ---

void KvRigidBody::OnBeforeRigidStep() {
    if (Platform::RigidBody* body = m_rigidBody.get()) {
        m_prevPosition = body->position();
        m_prevCenterOfMass = body->worldCenterOfMass();
        m_prevRotation = body->rotation();
    }
    KvComponent::OnBeforeRigidStep();
}

void KvRigidBody::OnBeforeStep() {
    const float step = Platform::Time::fixedDeltaTime();
    if (Platform::RigidBody* body = m_rigidBody.get()) {
        // The instance goes back to where the step began and gets the velocity that leads to the
        // engine body's present pose, so contacts with soft bodies can act along the way.
        KvNative::RigidInstanceSetLocation(m_worldID, m_rigidInstanceID, m_prevPosition, m_prevRotation);
        // Measured at the centre of mass, because the position of a body spinning about an
        // off-centre mass moves even without travel. A shift of 0.1 in 0.02 s gives 5 m/s.
        const Vec3 linear = (body->worldCenterOfMass() - m_prevCenterOfMass) / step;
        const Vec3 angular = AngularVelocity(body->rotation(), m_prevRotation, step);
        KvNative::RigidInstanceSetVelocity(m_worldID, m_rigidInstanceID, linear, angular);
        const bool sleeping = body->IsSleeping();
        // Equality means that the two sides disagree: asleep here but active there, or awake here
        // but inactive there. The engine body's state wins, and a disabled object is left alone.
        if (KvNative::WorldObjectGetEnabled(m_worldID, m_objectID) &&
            sleeping == KvNative::WorldObjectIsActive(m_worldID, m_objectID))
            KvNative::WorldObjectSetActive(m_worldID, m_objectID, !sleeping);
    } else {
        // Without an engine body the object simply follows the scene transform and counts as
        // standing still.
        KvNative::WorldObjectSetTransform(m_worldID, m_objectID, transform());
        KvNative::RigidInstanceSetVelocity(m_worldID, m_rigidInstanceID, Zero, Zero);
    }
    KvComponent::OnBeforeStep();
}

void KvRigidBody::OnAfterStep() {
    if (Platform::RigidBody* body = m_rigidBody.get()) TakeResult(*body);
    KvBody::OnAfterStep();
}

void KvRigidBody::TakeResult(Platform::RigidBody& _body) {
    // Sleep passes back in every mode, Kinematic included, and nothing else is written.
    if (!KvNative::WorldObjectIsActive(m_worldID, m_objectID)) {
        _body.Sleep();
        return;
    }
    const float step = Platform::Time::fixedDeltaTime();
    switch (interaction) {
    case InteractionType::Light: {
        Vec3 position = m_prevPosition;
        Quat rotation = m_prevRotation;
        KvNative::RigidInstanceGetLocation(m_worldID, m_rigidInstanceID, position, rotation);
        _body.MovePosition(position);
        _body.MoveRotation(rotation);
        // The velocities are those of the whole step's motion, so the engine body goes on from the
        // soft-body world's result: 0.04 moved in 0.02 s gives 2 m/s.
        _body.setLinearVelocity((position - m_prevPosition) / step);
        _body.setAngularVelocity(AngularVelocity(rotation, m_prevRotation, step));
        break;
    }
    case InteractionType::Heavy: {
        Vec3 force = Zero, torque = Zero;
        KvNative::RigidInstanceExtractForces(m_worldID, m_rigidInstanceID, force, torque);
        // The world simulated a mass multiplied by `scale`, so dividing gives the engine body the
        // same acceleration. For mass 2 and scale 5, a force of 50 on 10 becomes 10 on 2, which is
        // 5 either way.
        const float scale = AtLeast(massScale, MinimumMassScale);
        if (Platform::LengthSquared(force) >= ForceThreshold) _body.AddForce(force / scale);
        if (Platform::LengthSquared(torque) >= ForceThreshold) _body.AddTorque(torque / scale);
        break;
    }
    // Nothing is taken back: soft bodies feel this body but don't move it.
    case InteractionType::Kinematic:
        break;
    }
}

// --- Stored settings ---

void KvRigidBody::ReadSettings(const Platform::SettingsReader& _settings) {
    KvBody::ReadSettings(_settings);
    _settings.Read("m_massScale", massScale);
    m_shape.ReadSettings(_settings, collision, shapeCenter, shapeSize, capsuleDirection, margin);
    int32_t mode = static_cast<int32_t>(interaction);
    // The 2 is the value of Light, the highest mode, so a new mode means changing it here too.
    if (KvBodyShape::ReadEnum(_settings, "m_interaction", mode, 2)) interaction = static_cast<InteractionType>(mode);
    _settings.Read("m_deactivation", deactivation);
    _settings.Read("m_deactivationSpeed", deactivationSpeed);
    _settings.Read("m_deactivationTime", deactivationTime);
    _settings.Read("m_spawnActive", spawnActive);
}
