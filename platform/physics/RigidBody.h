#pragma once

#include <optional>

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Component.h"

namespace Platform {

struct BodyRecord;

// A body the physics world moves: its object and the colliders on it and its
// children (down to the next rigid body) move as one. While it is in the world
// (enabled on an active object) its pose is the truth, written to its object's
// transform after each step; moving the transform by hand teleports it at the next
// step or query. Each fixed step applies gravity, the forces added since the last
// step and drag, then solves the contacts.
//
// Vectors are world space unless noted; angles in radians. Mass properties come
// from the colliders (their volumes share the mass) until set by hand.
class RigidBody final : public Component {
public:
    ~RigidBody() override;

    // Kilograms; values not above 0 (or not finite) are refused with an error.
    float mass() const { return m_mass; }
    void setMass(float _mass);

    // The centre of mass in the object's frame (unscaled), and in world space.
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 _centerOfMass);
    Vec3 worldCenterOfMass() const;
    // The principal moments of inertia (kg m^2) and the rotation of their axes in
    // the object's frame.
    Vec3 inertiaTensor() const;
    void setInertiaTensor(Vec3 _inertiaTensor);
    Quat inertiaTensorRotation() const;
    void setInertiaTensorRotation(Quat _rotation);

    // The pose of the object's origin. Setting it teleports the body (and its
    // object) at once, keeping its velocities.
    Vec3 position() const;
    void setPosition(Vec3 _position);
    Quat rotation() const;
    void setRotation(Quat _rotation);
    // A kinematic body reaches the pose at the end of the next step, moving through
    // it with the matching velocity so that it pushes what it meets; any other body
    // is teleported there at once.
    void MovePosition(Vec3 _position);
    void MoveRotation(Quat _rotation);

    // Velocity of the centre of mass, m/s.
    Vec3 linearVelocity() const;
    void setLinearVelocity(Vec3 _velocity);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 _velocity);

    // A force (N) at the centre of mass and a torque (N m), for the next step only.
    // Both wake the body; without the body in the world they do nothing.
    void AddForce(Vec3 _force);
    void AddTorque(Vec3 _torque);

    // Drag per second: each step multiplies the velocity by 1 / (1 + drag x step).
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    bool useGravity = true;

    // Moved only by its pose and the move operations; pushes other bodies, feels nothing.
    bool isKinematic() const { return m_isKinematic; }
    void setIsKinematic(bool _isKinematic);

    // A resting body falls asleep after a while and wakes when touched, pushed or
    // moved. A kinematic body never sleeps.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

protected:
    // "mass", "isKinematic", "useGravity", "linearDamping" and "angularDamping" of a file's entry.
    void ReadSettings(const SettingsReader& _settings) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    void MassChanged();

    BodyRecord* m_record = nullptr; // while in the world
    float m_mass = 1.0f;
    bool m_isKinematic = false;
    std::optional<Vec3> m_centerOfMass; // set by hand
    std::optional<Vec3> m_inertiaTensor;
    std::optional<Quat> m_inertiaTensorRotation;
};

} // namespace Platform
