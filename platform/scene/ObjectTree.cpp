/*
 * Turns JSON text into a tree of plain nodes, then turns those nodes into live objects; building
 * leaves the tree unchanged, so it can be repeated. A structural fault, such as a child that is
 * not a JSON object, fails the whole parse, while an unusable layer only brings a warning.
 * Building takes two passes: BuildNode creates objects and components depth first and queues the
 * components, then ReadSettings works through that queue once the whole tree exists.
 */
#include "platform/scene/ObjectTree.h"

#include <exception>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/CreationBatch.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SettingsReader.h"

namespace Platform {

namespace {

constexpr int LayerCount = 32;

// A root's path is its bare name; a child "Wheel" under "Car" becomes "Car/Wheel".
std::string ChildPath(const std::string& _parentPath, const std::string& _name) {
    return _parentPath.empty() ? _name : _parentPath + "/" + _name;
}

} // namespace

void ObjectTree::Error(std::string_view _where, std::string_view _problem) const {
    Log::Error("[Scene] " + m_source + ": " + std::string(_where) + " " + std::string(_problem));
}

std::optional<ObjectTree> ObjectTree::ParseScene(std::string_view _text, std::string _source) {
    ObjectTree tree;
    tree.m_source = std::move(_source);
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    Json json = Json::parse(_text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        tree.Error("the file", "is not a JSON object");
        return std::nullopt;
    }
    auto roots = json.find("roots");
    if (roots == json.end() || !roots->is_array()) {
        tree.Error("the file", "has no \"roots\" array");
        return std::nullopt;
    }
    for (const Json& entry : *roots) {
        Node& node = tree.m_roots.emplace_back();
        if (!tree.ParseNode(entry, "", node)) return std::nullopt;
    }
    return tree;
}

std::optional<ObjectTree> ObjectTree::ParseTemplate(std::string_view _text, std::string _source) {
    ObjectTree tree;
    tree.m_source = std::move(_source);
    Json json = Json::parse(_text, nullptr, false);
    if (json.is_discarded()) {
        tree.Error("the file", "is not JSON");
        return std::nullopt;
    }
    // A root that is valid JSON but not an object, such as a number, is rejected and reported by
    // ParseNode.
    if (!tree.ParseNode(json, "", tree.m_roots.emplace_back())) return std::nullopt;
    return tree;
}

bool ObjectTree::ParseNode(const Json& _json, const std::string& _parentPath, Node& _node) const {
    // Stands in for the path in messages until the name has been read.
    std::string place = _parentPath.empty() ? "a root object" : "a child of " + _parentPath;
    if (!_json.is_object()) {
        Error(place, "is not a JSON object");
        return false;
    }
    // The name is read before the other fields because their reader reports problems under the
    // path built from it.
    SettingsReader(_json, m_source, place).Read("name", _node.name);
    std::string path = ChildPath(_parentPath, _node.name);
    SettingsReader fields(_json, m_source, path);
    // Read into a copy so that a bad number leaves the node alone: 31 is stored, while 32 warns
    // and the layer stays 0.
    int layer = _node.layer;
    if (fields.Read("layer", layer)) {
        if (layer >= 0 && layer < LayerCount) {
            _node.layer = layer;
        } else {
            fields.Warn("layer", "should be 0 to 31");
        }
    }
    fields.Read("active", _node.active);
    fields.Read("position", _node.position);
    fields.Read("rotation", _node.rotation);
    fields.Read("scale", _node.scale);

    if (auto components = _json.find("components"); components != _json.end()) {
        if (!components->is_array()) {
            Error(path, "has \"components\" that are not an array");
            return false;
        }
        for (const Json& entry : *components) {
            // For an entry that is not an object the lookup is skipped, and the condition below
            // rejects it before looking at the iterator.
            auto type = entry.is_object() ? entry.find("type") : entry.end();
            if (!entry.is_object() || type == entry.end() || !type->is_string()) {
                Error(path, "has a component entry without a \"type\" text");
                return false;
            }
            // The whole entry is kept, its "type" key included, because the component reads its
            // own settings from it later.
            _node.components.push_back({type->get<std::string>(), entry});
        }
    }
    if (auto children = _json.find("children"); children != _json.end()) {
        if (!children->is_array()) {
            Error(path, "has \"children\" that are not an array");
            return false;
        }
        for (const Json& child : *children) {
            // Recursion fills the child in place; a fault at any depth returns false all the way
            // up, and the caller drops the partial tree.
            if (!ParseNode(child, path, _node.children.emplace_back())) return false;
        }
    }
    return true;
}

void ObjectTree::Build(Scene _scene) const {
    // Declared first so that it is destroyed last: the batch must stay open until every component
    // has read its settings.
    CreationBatch batch;
    std::vector<Pending> pending;
    std::vector<GameObject*> roots;
    for (const Node& node : m_roots) roots.push_back(&BuildNode(node, _scene, nullptr, "", pending));
    // Runs after the last root is built, so settings of the first root can refer to objects in
    // later ones.
    ReadSettings(pending, roots);
}

GameObject& ObjectTree::Instantiate(Vec3 _position, Quat _rotation, GameObject* _parent) const {
    // Checked before anything is created, because front() on an empty vector is undefined.
    if (m_roots.empty()) throw std::logic_error("[Scene] " + m_source + " has no root object to instantiate");
    CreationBatch batch;
    std::vector<Pending> pending;
    GameObject& root = BuildNode(m_roots.front(), Scene(), _parent, "", pending);
    // The given pose replaces the position and rotation from the file, while the file's scale
    // stays. This happens before the settings are read, so components already see the final pose.
    root.transform().SetPositionAndRotation(_position, _rotation);
    ReadSettings(pending, {&root});
    return root;
}

GameObject& ObjectTree::BuildNode(const Node& _node, Scene _scene, GameObject* _parent, const std::string& _parentPath,
                                  std::vector<Pending>& _pending) const {
    std::string path = ChildPath(_parentPath, _node.name);
    // A parent decides the scene, then a valid _scene; with neither, as for a template without a
    // parent, Create is left to choose.
    GameObject& object = _parent            ? GameObject::Create(_node.name, _parent->scene())
                         : _scene.IsValid() ? GameObject::Create(_node.name, _scene)
                                            : GameObject::Create(_node.name);
    object.SetActive(_node.active);
    object.setLayer(_node.layer);
    Transform& transform = object.transform();
    transform.localPosition = _node.position;
    transform.localRotation = _node.rotation;
    transform.localScale = _node.scale;
    if (_parent) object.SetParent(_parent, false);

    for (const ComponentEntry& entry : _node.components) {
        std::string label = path + " (" + entry.type + ")";
        try {
            Component* component = ComponentRegistry::Create(entry.type, object);
            if (component) {
                // The queue points at the entry inside this tree instead of copying it, so the
                // tree must outlive the build and stay unmodified during it.
                _pending.push_back({component, &entry, std::move(label)});
            } else {
                // An unknown type costs just that component; the object and its other components
                // are still built.
                Log::Warning("[Scene] " + m_source + ": " + path + ": no component type \"" + entry.type +
                             "\" is registered");
            }
        } catch (...) {
            // A component that throws while being created is logged and left out of the queue, and
            // the loop goes on with the next entry.
            LogException("[Scene] " + m_source + ": creating " + label, std::current_exception());
        }
    }
    // Children follow their parent's components, so in the queue a parent's settings come before
    // those of its children.
    for (const Node& child : _node.children) BuildNode(child, _scene, &object, path, _pending);
    return object;
}

void ObjectTree::ReadSettings(const std::vector<Pending>& _pending, const std::vector<GameObject*>& _roots) const {
    for (const Pending& pending : _pending) {
        Component& component = *pending.component;
        // A component may have been destroyed since it was queued, for instance by the
        // ReadSettings of an earlier one.
        if (component.destroyed()) continue;
        SettingsReader reader(pending.entry->settings, m_source, pending.label, &component.gameObject(), &_roots);
        GuardCallback(component, "ReadSettings", [&] { component.ReadSettings(reader); });
    }
}

} // namespace Platform
