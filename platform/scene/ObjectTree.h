#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Scene.h"

namespace Platform {

class Component;
class GameObject;

// An object tree read from a scene or template file (JSON). An object entry:
//   {"name": "Car", "layer": 0, "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w], "scale": [x, y, z],
//    "components": [{"type": "<registered type name>", <its settings>...}],
//    "children": [<object entries>]}
// with every key optional. A scene file is {"roots": [<object entries>]}; a
// template file is one object entry, the template's root.
//
// Building creates the objects, then the components through ComponentRegistry,
// then hands each component its entry (ReadSettings), all inside one
// CreationBatch, so the components wake together, in execution order, with
// their settings and references in place.
class ObjectTree {
public:
    // The tree of a file's text; none, with an error naming _source and the
    // place, when the text is not such a tree. A value of the wrong kind in an
    // object's own fields is a warning, and the field keeps its default.
    static std::optional<ObjectTree> ParseScene(std::string_view _text, std::string _source);
    static std::optional<ObjectTree> ParseTemplate(std::string_view _text, std::string _source);

    // The file, as "scenes/Garage.json".
    const std::string& source() const { return m_source; }

    // Builds the roots into _scene, in the file's order.
    void Build(Scene _scene) const;
    // Builds a template's root (the first root of the tree; throws for a tree
    // without one) under _parent, a root of the active scene for null, with its
    // children, and puts the root at the world pose given.
    GameObject& Instantiate(Vec3 _position, Quat _rotation, GameObject* _parent = nullptr) const;

private:
    using Json = nlohmann::ordered_json;

    struct ComponentEntry {
        std::string type;
        Json settings;
    };
    struct Node {
        std::string name = "GameObject";
        int layer = 0;
        bool active = true;
        Vec3 position{0.0f, 0.0f, 0.0f};
        Quat rotation = Quat::Identity();
        Vec3 scale{1.0f, 1.0f, 1.0f};
        std::vector<ComponentEntry> components;
        std::vector<Node> children;
    };
    struct Pending {
        Component* component;
        const ComponentEntry* entry;
        std::string label;
    };

    bool ParseNode(const Json& _json, const std::string& _parentPath, Node& _node) const;
    void Error(std::string_view _where, std::string_view _problem) const;
    GameObject& BuildNode(const Node& _node, Scene _scene, GameObject* _parent, const std::string& _parentPath,
                          std::vector<Pending>& _pending) const;
    void ReadSettings(const std::vector<Pending>& _pending, const std::vector<GameObject*>& _roots) const;

    std::string m_source;
    std::vector<Node> m_roots;
};

} // namespace Platform
