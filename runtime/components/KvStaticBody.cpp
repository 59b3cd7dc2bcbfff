/*
 * Builds and tears down an immovable collider: creation makes the world object first, then turns
 * the collision fields into a shape attached to it. DetectCollisionType does that translation, and
 * before each step the scene object's transform is sent to the world so that the collider follows
 * it.
 */
#include "runtime/components/KvStaticBody.h"

#include <algorithm>

#include "platform/render/MeshFilter.h"
#include "platform/render/Terrain.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"
#include "runtime/native/KvNative.h"

KvColliderShape KvStaticBody::DetectCollisionType() const {
    if (collision == CollisionType::Inherit) return KvColliderShape::Inherit(gameObject());
    using Kind = KvColliderShape::Kind;
    // By the value of CollisionType, None to Sphere.
    static constexpr Kind Kinds[] = {Kind::None, Kind::Mesh,    Kind::Terrain, Kind::Convex,
                                     Kind::Box,  Kind::Capsule, Kind::Sphere};
    // The enum value is the index into Kinds, so both orders must match: Box is 4 and picks
    // Kind::Box. Inherit is 7, past the end of the table, and so has to return earlier.
    return KvColliderShape::Explicit(Kinds[static_cast<int32_t>(collision)], mesh, terrain, shapeCenter, shapeSize,
                                     static_cast<int32_t>(capsuleDirection));
}

void KvStaticBody::Reset() {
    KvBody::Reset();
    if (KvColliderShape::HasCollider(gameObject())) {
        collision = CollisionType::Inherit;
    } else if (auto* filter = gameObject().GetComponent<Platform::MeshFilter>(); filter && filter->sharedMesh()) {
        collision = CollisionType::Mesh;
        mesh = filter->sharedMesh();
    } else if (auto* rendered = gameObject().GetComponent<Platform::Terrain>(); rendered && rendered->terrainData) {
        collision = CollisionType::Terrain;
        terrain = rendered->terrainData;
    }
}

void KvStaticBody::Validate() {
    KvBody::Validate();
    margin = std::max(margin, MinimumMargin);
    // The size holds radius and height, so a height below the diameter is raised: radius 0.5 with
    // height 0.6 becomes height 1.0.
    if (collision == CollisionType::Capsule) shapeSize.y = std::max(shapeSize.y, 2.0f * shapeSize.x);
}

void KvStaticBody::OnBeforeStep() {
    KvNative::WorldObjectSetTransform(m_worldID, m_objectID, transform());
    KvComponent::OnBeforeStep();
}

void KvStaticBody::Create() {
    CreateOrUndo([this] { CreateStaticBody(); }, [this] { DestroyStaticBody(); });
}

void KvStaticBody::Destroy() {
    DestroyStaticBody();
    KvComponent::Destroy();
}

void KvStaticBody::CreateStaticBody() {
    CreateBody();
    // With None the body still exists in the world but gets no shape.
    if (collision == CollisionType::None) return;
    // Clamped here too, since the public margin can change without Validate running.
    m_shape.Create(m_worldID, m_objectID, DetectCollisionType(), std::max(margin, MinimumMargin));
}

// The world object before the shape and collider it carries.
void KvStaticBody::DestroyStaticBody() {
    DestroyBody();
    m_shape.Destroy();
}

void KvStaticBody::ReadSettings(const Platform::SettingsReader& _settings) {
    KvBody::ReadSettings(_settings);
    m_shape.ReadSettings(_settings, collision, shapeCenter, shapeSize, capsuleDirection, margin);
}
