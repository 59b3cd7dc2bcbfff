/*
 * Builds and takes down the engine side of a body's collision shape, and reads its stored
 * settings. Create takes the matter holds, makes the shape record, binds the collider geometry and
 * attaches the result to the object; Destroy lets go of all of it and resets the handles. Matter
 * lists keep their slot order from the settings through to the engine's table, because a face
 * picks its matter by index.
 */
#include "runtime/components/KvBodyShape.h"

#include <string>

#include "platform/assets/Resources.h"
#include "platform/scene/SettingsReader.h"
#include "runtime/native/KvNative.h"

void KvBodyShape::ReadMatters(const Platform::SettingsReader& _settings,
                              std::vector<std::shared_ptr<KvMatter>>& _matters) {
    std::vector<std::string> keys;
    if (!_settings.Read("m_matters", keys)) return;
    _matters.clear();
    for (const std::string& key : keys) {
        // A path that loads nothing still takes a slot, as null, so the matters after it keep
        // their indices.
        _matters.push_back(key.empty() ? nullptr : Platform::Resources::Load<KvMatter>(key));
        if (!key.empty() && !_matters.back()) _settings.Warn("m_matters", "names no matter resource " + key);
    }
}

// _value changes only when the stored number is in range. With _last = 2, a stored 3 gives a
// warning, returns false and leaves the caller's value as it was.
bool KvBodyShape::ReadEnum(const Platform::SettingsReader& _settings, const char* _key, int32_t& _value,
                           int32_t _last) {
    int32_t value = _value;
    if (!_settings.Read(_key, value)) return false;
    if (value < 0 || value > _last) {
        _settings.Warn(_key, "is not one of 0 to " + std::to_string(_last));
        return false;
    }
    _value = value;
    return true;
}

void KvBodyShape::ReadShape(const Platform::SettingsReader& _settings, Platform::Vec3& _center, Platform::Vec3& _size,
                            float& _margin) {
    _settings.Read("m_shapeCenter", _center);
    _settings.Read("m_shapeSize", _size);
    _settings.Read("m_margin", _margin);
    ReadMatters(_settings, matters);
}

std::vector<int32_t> KvBodyShape::CreateMatters(const std::vector<std::shared_ptr<KvMatter>>& _matters) {
    std::vector<int32_t> ids;
    // Empty slots are passed on as null instead of being skipped, so ids and matters stay
    // parallel.
    for (const auto& matter : _matters) ids.push_back(KvNative::CreateMatter(matter.get()));
    return ids;
}

void KvBodyShape::SetMatterTable(int32_t _shape, const std::vector<int32_t>& _matterIDs) {
    if (_matterIDs.empty()) return;
    const auto count = static_cast<int32_t>(_matterIDs.size());
    KvNative::ShapeSetMatterCount(_shape, count);
    KvNative::ShapeSetMatters(_shape, _matterIDs, 0, count);
}

// _index is not checked and must lie within both lists. The list, the hold and the shape's table
// change together here, whereas assigning to the public matters list reaches the engine only at
// the next Create.
void KvBodyShape::WriteMatter(std::vector<std::shared_ptr<KvMatter>>& _matters, std::vector<int32_t>& _matterIDs,
                              int32_t _shape, int32_t _index, std::shared_ptr<KvMatter> _matter) {
    const auto i = static_cast<std::size_t>(_index);
    const int32_t id = KvNative::CreateMatter(_matter.get());
    KvNative::ReleaseMatter(_matterIDs[i]);
    _matters[i] = std::move(_matter);
    _matterIDs[i] = id;
    if (KvNative::ShapeExists(_shape))
        KvNative::ShapeSetMatters(_shape, _matterIDs, 0, static_cast<int32_t>(_matterIDs.size()));
}

// Overwrites the handles it holds, so Destroy has to come before a second Create.
void KvBodyShape::Create(int32_t _world, int32_t _object, const KvColliderShape& _collider, float _margin) {
    m_matterIDs = CreateMatters(matters);
    m_shapeID = KvNative::CreateShape();
    m_colliderID = _collider.Bind(m_shapeID);
    m_boundKind = _collider.kind;
    SetMatterTable(m_shapeID, m_matterIDs);
    KvNative::ShapeSetMargin(m_shapeID, _margin);
    KvNative::WorldObjectAttachShape(_world, _object, m_shapeID);
}

void KvBodyShape::Destroy() {
    if (KvNative::ShapeExists(m_shapeID)) KvNative::DestroyShape(m_shapeID);
    m_shapeID = -1;
    // Uses the kind remembered by Create, since that decides whether the resource is released or
    // destroyed. Handle and kind are then reset, so a repeated Destroy does not let go of the
    // collider twice.
    KvColliderShape::Release(m_boundKind, std::exchange(m_colliderID, -1));
    m_boundKind = KvColliderShape::Kind::None;
    for (int32_t matter : m_matterIDs) KvNative::ReleaseMatter(matter);
    m_matterIDs.clear();
}

// The count is fixed when the view is made, while both callbacks go through this object, so a view
// must not be used after the shape is gone or its matters were destroyed.
KvComponent::PropertyArrayRW<std::shared_ptr<KvMatter>> KvBodyShape::View() {
    return {static_cast<int32_t>(m_matterIDs.size()),
            [this](int32_t _i) { return matters[static_cast<std::size_t>(_i)]; },
            [this](int32_t _i, std::shared_ptr<KvMatter> _matter) {
                WriteMatter(matters, m_matterIDs, m_shapeID, _i, std::move(_matter));
            }};
}
