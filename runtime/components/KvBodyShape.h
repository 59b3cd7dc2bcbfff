#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Vec3.h"
#include "runtime/assets/KvMatter.h"
#include "runtime/components/KvColliderShape.h"
#include "runtime/components/KvComponent.h"

namespace Platform {
class SettingsReader;
}

// The collision shape of a rigid or static body's engine object: its surface
// matters, its shape record and the collider resource bound to it. It keeps
// the kind it bound, so the resource is let go the way it was made whatever
// the body's settings say by then.
class KvBodyShape {
public:
    // Surface matters; a face's matter index picks one. One empty slot at first.
    std::vector<std::shared_ptr<KvMatter>> matters{nullptr};

    int32_t shapeID() const { return m_shapeID; }
    int32_t colliderID() const { return m_colliderID; }
    KvColliderShape::Kind boundKind() const { return m_boundKind; }
    const std::vector<int32_t>& matterIDs() const { return m_matterIDs; }

    // Matters, a shape with `_collider`'s geometry, the matter table and margin,
    // attached to the object.
    void Create(int32_t _world, int32_t _object, const KvColliderShape& _collider, float _margin);
    // The shape record, then the collider resource, then the matter holds.
    void Destroy();
    // Read-write view of the matters the shape holds (empty until created).
    KvComponent::PropertyArrayRW<std::shared_ptr<KvMatter>> View();

    // One shared engine matter per asset, in order.
    static std::vector<int32_t> CreateMatters(const std::vector<std::shared_ptr<KvMatter>>& _matters);
    // The shape's matter table, when there are matters.
    static void SetMatterTable(int32_t _shape, const std::vector<int32_t>& _matterIDs);
    // Slot `_index` takes `_matter`: the new hold is taken before the old one
    // goes, so writing the matter already there keeps its engine matter; a live
    // shape gets the whole table again.
    // "m_matters" of a body's stored settings: matter resource paths, an empty one for an empty slot.
    static void ReadMatters(const Platform::SettingsReader& _settings,
                            std::vector<std::shared_ptr<KvMatter>>& _matters);
    // An enumeration stored as its number, 0 to `_last`; another number is a warning.
    static bool ReadEnum(const Platform::SettingsReader& _settings, const char* _key, int32_t& _value, int32_t _last);
    // The stored collider settings shared by rigid and static bodies.
    template <class Collision, class Direction>
    void ReadSettings(const Platform::SettingsReader& _settings, Collision& _collision, Platform::Vec3& _center,
                      Platform::Vec3& _size, Direction& _direction, float& _margin) {
        int32_t kind = static_cast<int32_t>(_collision), direction = static_cast<int32_t>(_direction);
        if (ReadEnum(_settings, "m_collision", kind, static_cast<int32_t>(Collision::Inherit)))
            _collision = static_cast<Collision>(kind);
        if (ReadEnum(_settings, "m_capsuleDirection", direction, 2)) _direction = static_cast<Direction>(direction);
        ReadShape(_settings, _center, _size, _margin);
    }
    static void WriteMatter(std::vector<std::shared_ptr<KvMatter>>& _matters, std::vector<int32_t>& _matterIDs,
                            int32_t _shape, int32_t _index, std::shared_ptr<KvMatter> _matter);

private:
    void ReadShape(const Platform::SettingsReader& _settings, Platform::Vec3& _center, Platform::Vec3& _size,
                   float& _margin);

    int32_t m_shapeID = -1;
    int32_t m_colliderID = -1;
    KvColliderShape::Kind m_boundKind = KvColliderShape::Kind::None;
    std::vector<int32_t> m_matterIDs;
};
