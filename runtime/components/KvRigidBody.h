#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Mesh.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Ptr.h"
#include "runtime/components/KvBody.h"
#include "runtime/components/KvBodyShape.h"

// Couples the engine rigid body on the same object with a rigid instance of the
// soft-body world: each physics step it hands the engine body's motion over
// before the advance and, after it, brings the result back in one of three
// modes. Settings take effect at creation.
class KvRigidBody final : public KvBody {
public:
    // Also the rigid record's type.
    enum class InteractionType : int32_t { Kinematic = 0, Heavy = 1, Light = 2 };
    enum class CollisionType : int32_t { None = 0, Mesh, Convex, Box, Capsule, Sphere, Inherit };
    enum class CapsuleDirection : int32_t { X_Axis = 0, Y_Axis, Z_Axis };

    // The smallest force or torque (squared length) a Heavy body is given.
    static constexpr float ForceThreshold = 9.9999994e-11f;

    // Factor from the engine body's mass and inertia to the soft-body world's;
    // a write reaches only the next creation.
    float massScale = 1.0f;
    CollisionType collision = CollisionType::None;
    // For Mesh and Convex.
    std::shared_ptr<const Platform::Mesh> mesh;
    Platform::Vec3 shapeCenter{0.0f, 0.0f, 0.0f};
    // Box size; capsule (radius, height, -); sphere (radius, -, -).
    Platform::Vec3 shapeSize{1.0f, 1.0f, 1.0f};
    CapsuleDirection capsuleDirection = CapsuleDirection::Y_Axis;
    float margin = 0.01f;
    InteractionType interaction = InteractionType::Light;
    bool deactivation = true;
    float deactivationSpeed = 0.2f;
    float deactivationTime = 2.0f;
    bool spawnActive = true;

    int32_t rigidID() const { return m_rigidID; }
    int32_t rigidInstanceID() const { return m_rigidInstanceID; }
    int32_t shapeID() const { return m_shape.shapeID(); }
    int32_t colliderID() const { return m_shape.colliderID(); }
    // The engine body's mass times the mass scale; +infinity without an engine body.
    float mass() const;
    PropertyArrayRW<std::shared_ptr<KvMatter>> matters() { return m_shape.View(); }
    std::vector<std::shared_ptr<KvMatter>>& matterAssets() { return m_shape.matters; }

    KvColliderShape DetectCollisionType() const;

    // The turn from `_previous` to `_rotation` in world axes as a velocity
    // (rad/s) over `_step` seconds; always the short way round.
    static Platform::Vec3 AngularVelocity(Platform::Quat _rotation, Platform::Quat _previous, float _step);

    void Reset() override;
    void Validate() override;

    void OnBeforeRigidStep() override;
    void OnBeforeStep() override;
    void OnAfterStep() override;

protected:
    void Create() override;
    void Destroy() override;
    void ReadSettings(const Platform::SettingsReader& _settings) override;

private:
    void CreateRigidBody();
    void DestroyRigidBody();
    void TakeResult(Platform::RigidBody& _body);

    int32_t m_rigidID = -1;
    int32_t m_rigidInstanceID = -1;
    Platform::Vec3 m_prevPosition{0.0f, 0.0f, 0.0f};
    Platform::Vec3 m_prevCenterOfMass{0.0f, 0.0f, 0.0f};
    Platform::Quat m_prevRotation = Platform::Quat::Identity();
    Platform::Ptr<Platform::RigidBody> m_rigidBody;
    KvBodyShape m_shape;
};
