/*
 * Manages a collider's membership in the physics world: enabling adds it, disabling removes it,
 * and a non-null m_record means it is in. Changes made meanwhile raise a version or flip a flag,
 * which the world compares with what it built at its next sync.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/ColliderShape.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SettingsReader.h"

namespace Platform {

// Only when the scene is torn down without its disable callbacks (the end of the process).
Collider::~Collider() {
    if (m_record) PhysicsWorld::Get().Remove(*this, false);
}

void Collider::setIsTrigger(bool _isTrigger) {
    if (m_isTrigger == _isTrigger) return;
    m_isTrigger = _isTrigger;
    // The trigger flag is no part of the geometry, so the version stays and the built shape is
    // reused.
    if (m_record) PhysicsWorld::Get().Changed();
}

RigidBody* Collider::attachedRigidBody() const {
    PhysicsWorld* world = PhysicsWorld::Find();
    BodyRecord* body = world ? world->BodyOf(gameObject()) : nullptr;
    return body ? body->body : nullptr;
}

void Collider::OnEnable() { PhysicsWorld::Get().Add(*this); }

void Collider::OnDisable() {
    if (m_record) PhysicsWorld::Get().Remove(*this, true);
}

void Collider::ReadSettings(const SettingsReader& _settings) { _settings.Read("isTrigger", m_isTrigger); }

void Collider::Changed() {
    ++m_version;
    if (m_record) PhysicsWorld::Get().Changed();
}

} // namespace Platform
