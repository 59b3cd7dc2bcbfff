/*
 * Gives scripts a body whose real state lives in the physics world. The record pointer decides
 * each path: with a record, calls go to the Bullet body or the world; without one, pose calls use
 * the transform, mass properties use the stored members, and velocities read zero. Setters for
 * mass properties store the value and then notify the world. Pose and mass getters first let the
 * world catch up with pending changes, so they don't return stale numbers.
 */
#include "platform/physics/RigidBody.h"

#include <cmath>
#include <string>

#include "platform/base/Log.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Transform.h"

#include "platform/scene/SettingsReader.h"

namespace Platform {

// Only when the scene is torn down without its disable callbacks (the end of the process).
RigidBody::~RigidBody() {
    // A record still present means the world still refers to this body, so it has to leave before
    // its memory goes.
    if (m_record) PhysicsWorld::Get().Remove(*this);
}

void RigidBody::OnEnable() { PhysicsWorld::Get().Add(*this); }

void RigidBody::OnDisable() {
    if (m_record) PhysicsWorld::Get().Remove(*this);
}

// Outside the world there is no record to notify, and the new value simply waits in its member.
void RigidBody::MassChanged() {
    if (m_record) PhysicsWorld::Get().BodyChanged(*m_record);
}

void RigidBody::setMass(float _mass) {
    // Written as a negated comparison so that not-a-number, which fails every comparison, is
    // refused along with 0 and negatives; infinity needs the second test.
    if (!(_mass > 0.0f) || !std::isfinite(_mass)) {
        Log::Error("[Physics] a mass must be above 0 and finite; '" + name() + "' keeps " + std::to_string(m_mass) +
                   " kg");
        return;
    }
    m_mass = _mass;
    MassChanged();
}

// In the world the answer is the origin of the principal frame. Outside it, only a value set by
// hand is known, and the fallback is the object's origin, not an estimate from colliders.
Vec3 RigidBody::centerOfMass() const {
    if (!m_record) return m_centerOfMass.value_or(Vec3{0.0f, 0.0f, 0.0f});
    PhysicsWorld::Get().SyncIfChanged();
    return FromBullet(m_record->principal.getOrigin());
}

void RigidBody::setCenterOfMass(Vec3 _centerOfMass) {
    m_centerOfMass = _centerOfMass;
    MassChanged();
}

Vec3 RigidBody::worldCenterOfMass() const {
    // The offset is rotated but not scaled: with the object at (10, 5, 0), turned 180 degrees
    // about z, a centre of (0, 1, 0) lands at (10, 4, 0).
    if (!m_record) return transform().position() + transform().rotation() * centerOfMass();
    PhysicsWorld::Get().SyncIfChanged();
    return FromBullet(m_record->rigid->getCenterOfMassPosition());
}

Vec3 RigidBody::inertiaTensor() const {
    if (!m_record) return m_inertiaTensor.value_or(Vec3{1.0f, 1.0f, 1.0f});
    PhysicsWorld::Get().SyncIfChanged();
    return m_record->inertia;
}

void RigidBody::setInertiaTensor(Vec3 _inertiaTensor) {
    m_inertiaTensor = _inertiaTensor;
    MassChanged();
}

Quat RigidBody::inertiaTensorRotation() const {
    if (!m_record) return m_inertiaTensorRotation.value_or(Quat::Identity());
    PhysicsWorld::Get().SyncIfChanged();
    return FromBullet(m_record->principal.getRotation());
}

void RigidBody::setInertiaTensorRotation(Quat _rotation) {
    m_inertiaTensorRotation = Normalized(_rotation);
    MassChanged();
}

Vec3 RigidBody::position() const {
    if (!m_record) return transform().position();
    PhysicsWorld::Get().SyncIfChanged();
    return PhysicsWorld::Get().BodyPose(*m_record).position;
}

void RigidBody::setPosition(Vec3 _position) {
    if (!m_record) {
        transform().setPosition(_position);
        return;
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    // Syncing first takes in pending changes, so the rotation read back and passed on is the
    // current one and only the position changes.
    world.SyncIfChanged();
    world.Teleport(*m_record, _position, world.BodyPose(*m_record).rotation);
}

Quat RigidBody::rotation() const {
    if (!m_record) return transform().rotation();
    PhysicsWorld::Get().SyncIfChanged();
    return PhysicsWorld::Get().BodyPose(*m_record).rotation;
}

void RigidBody::setRotation(Quat _rotation) {
    // Normalised before the branch, so the transform and the physics body both get a unit
    // quaternion.
    _rotation = Normalized(_rotation);
    if (!m_record) {
        transform().setRotation(_rotation);
        return;
    }
    PhysicsWorld& world = PhysicsWorld::Get();
    world.SyncIfChanged();
    world.Teleport(*m_record, world.BodyPose(*m_record).position, _rotation);
}

void RigidBody::MovePosition(Vec3 _position) {
    // A kinematic body in the world only notes a target here; a second call before the step
    // replaces the first. Position and rotation targets are separate, so either can be given
    // alone.
    if (m_record && m_isKinematic) {
        m_record->movePosition = _position;
    } else {
        setPosition(_position);
    }
}

void RigidBody::MoveRotation(Quat _rotation) {
    if (m_record && m_isKinematic) {
        m_record->moveRotation = Normalized(_rotation);
    } else {
        setRotation(_rotation);
    }
}

Vec3 RigidBody::linearVelocity() const {
    return m_record ? FromBullet(m_record->rigid->getLinearVelocity()) : Vec3{0.0f, 0.0f, 0.0f};
}

// A velocity set outside the world is dropped, not kept for later. A zero velocity doesn't wake
// the body, so stopping a sleeping one leaves it asleep.
void RigidBody::setLinearVelocity(Vec3 _velocity) {
    if (!m_record) return;
    m_record->rigid->setLinearVelocity(ToBullet(_velocity));
    if (LengthSquared(_velocity) > 0.0f) m_record->rigid->activate();
}

Vec3 RigidBody::angularVelocity() const {
    return m_record ? FromBullet(m_record->rigid->getAngularVelocity()) : Vec3{0.0f, 0.0f, 0.0f};
}

void RigidBody::setAngularVelocity(Vec3 _velocity) {
    if (!m_record) return;
    m_record->rigid->setAngularVelocity(ToBullet(_velocity));
    if (LengthSquared(_velocity) > 0.0f) m_record->rigid->activate();
}

void RigidBody::AddForce(Vec3 _force) {
    if (!m_record || m_isKinematic) return;
    m_record->rigid->applyCentralForce(ToBullet(_force));
    m_record->rigid->activate();
}

void RigidBody::AddTorque(Vec3 _torque) {
    if (!m_record || m_isKinematic) return;
    m_record->rigid->applyTorque(ToBullet(_torque));
    m_record->rigid->activate();
}

void RigidBody::setIsKinematic(bool _isKinematic) {
    // Setting the same value again must not make the world process a body change.
    if (m_isKinematic == _isKinematic) return;
    m_isKinematic = _isKinematic;
    MassChanged();
}

bool RigidBody::IsSleeping() const { return m_record && m_record->rigid->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::Sleep() {
    if (!m_record || m_isKinematic) return;
    btRigidBody& rigid = *m_record->rigid;
    // Velocities are cleared before the state changes, so the body doesn't resume its old motion
    // when it wakes.
    rigid.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigid.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rigid.setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
    // The forced form is needed because Bullet's plain activate() skips static and kinematic
    // objects.
    if (m_record) m_record->rigid->activate(true);
}

void RigidBody::ReadSettings(const SettingsReader& _settings) {
    // Mass and the kinematic flag go through locals and their setters, so a bad mass from a file
    // is refused and the world hears of changes; the other three are plain fields and are read in
    // place.
    float mass = m_mass;
    if (_settings.Read("mass", mass)) setMass(mass);
    bool kinematic = m_isKinematic;
    if (_settings.Read("isKinematic", kinematic)) setIsKinematic(kinematic);
    _settings.Read("useGravity", useGravity);
    _settings.Read("linearDamping", linearDamping);
    _settings.Read("angularDamping", angularDamping);
}

} // namespace Platform
