#pragma once

#include <memory>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetSource.h"
#include "platform/scene/ObjectTree.h"

namespace Platform {

// An object template from "templates/...": an object tree (see ObjectTree)
// that makes live objects each time it is instantiated.
class ObjectTemplate final : public Asset {
public:
    explicit ObjectTemplate(ObjectTree _tree) : m_tree(std::move(_tree)) {}

    // None, with an error, when the file is not an object tree.
    static std::shared_ptr<ObjectTemplate> FromSource(const AssetSource& _source);

    // A new copy of the tree under _parent (a root of the active scene for null),
    // its root at the world pose given; its components wake together once their
    // settings are read, unless _parent is inactive.
    GameObject& Instantiate(Vec3 _position, Quat _rotation, GameObject* _parent = nullptr) const {
        return m_tree.Instantiate(_position, _rotation, _parent);
    }

private:
    ObjectTree m_tree;
};

} // namespace Platform
