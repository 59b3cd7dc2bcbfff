#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Mesh.h"
#include "platform/base/Vec3.h"
#include "platform/base/TerrainData.h"
#include "runtime/components/KvBody.h"
#include "runtime/components/KvBodyShape.h"

// An immovable collider of the soft-body world (mesh, terrain, convex mesh,
// box, capsule or sphere) whose pose follows its scene object every step.
class KvStaticBody final : public KvBody {
public:
    enum class CollisionType : int32_t { None = 0, Mesh, Terrain, Convex, Box, Capsule, Sphere, Inherit };
    enum class CapsuleDirection : int32_t { X_Axis = 0, Y_Axis, Z_Axis };

    CollisionType collision = CollisionType::None;
    // For Mesh and Convex.
    std::shared_ptr<const Platform::Mesh> mesh;
    // For Terrain.
    std::shared_ptr<const Platform::TerrainData> terrain;
    // Box, capsule and sphere in the object's frame: centre, and size as
    // (x, y, z), (radius, height, -) or (radius, -, -).
    Platform::Vec3 shapeCenter{0.0f, 0.0f, 0.0f};
    Platform::Vec3 shapeSize{1.0f, 1.0f, 1.0f};
    CapsuleDirection capsuleDirection = CapsuleDirection::Y_Axis;
    // Metres; at least 0.001 when the body is created.
    float margin = 0.01f;

    int32_t shapeID() const { return m_shape.shapeID(); }
    int32_t colliderID() const { return m_shape.colliderID(); }
    // The surface matters the shape holds; empty until created with collision.
    PropertyArrayRW<std::shared_ptr<KvMatter>> matters() { return m_shape.View(); }
    // The matter assets to use at creation (one empty slot at first).
    std::vector<std::shared_ptr<KvMatter>>& matterAssets() { return m_shape.matters; }

    // The kind and data the body would build now: its own fields, or for
    // Inherit the engine collider on its object.
    KvColliderShape DetectCollisionType() const;

    // Tools' hooks: Inherit with an engine collider, else Mesh with the mesh
    // filter's mesh, else Terrain with the rendered terrain's data, else
    // unchanged; validation holds the margin and capsule.
    void Reset() override;
    void Validate() override;

    void OnBeforeStep() override;

protected:
    void Create() override;
    void Destroy() override;
    void ReadSettings(const Platform::SettingsReader& _settings) override;

private:
    void CreateStaticBody();
    void DestroyStaticBody();

    KvBodyShape m_shape;
};
