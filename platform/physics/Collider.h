#pragma once

#include <memory>

#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"

namespace Platform {

class RigidBody;
struct ColliderShape;
struct ColliderRecord;

// The base of the collision shapes. An enabled collider on an active object takes
// part in the physics world: it moves with the nearest enabled rigid body on its
// object or a parent, and is static (following its object's transform each step)
// when there is none. Sizes are in the object's local units and follow its scale.
//
// A trigger collider pushes nothing and is never hit by queries; instead, once per
// fixed step, the objects of both colliders hear OnTriggerEnter on the first step of
// an overlap, OnTriggerStay on each later one and OnTriggerExit on the first step
// without it, for every overlap with a collider (trigger or not) where at least one
// of the two belongs to a rigid body, the two do not belong to the same one and
// their layers collide. Overlaps are those of the poses the step ended with. When a
// collider of a reported overlap leaves the world (disabled, deactivated,
// destroyed), both objects hear OnTriggerExit at once.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return m_isTrigger; }
    void setIsTrigger(bool _isTrigger);

    // The rigid body this collider moves with (an enabled one on its object or the
    // nearest parent), or null.
    RigidBody* attachedRigidBody() const;

protected:
    Collider() = default;

    void OnEnable() override;
    void OnDisable() override;

    // Tells the physics world that the shape's settings changed.
    void Changed();
    // "isTrigger" of a scene or template file's entry.
    void ReadSettings(const SettingsReader& _settings) override;

private:
    friend class PhysicsWorld;

    // The shape at world scale _scale (absolute values), placed in the object's
    // frame; null when the settings describe no geometry.
    virtual std::unique_ptr<ColliderShape> BuildShape(Vec3 _scale) const = 0;

    ColliderRecord* m_record = nullptr; // while in the world
    int m_version = 0;                  // counts the changes of the settings
    bool m_isTrigger = false;
};

} // namespace Platform
