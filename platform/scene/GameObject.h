#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace Platform {

enum class TriggerEvent { Enter, Stay, Exit };

// A scene object: a named node of a scene's hierarchy with a transform and
// components. Its scene owns it; hold it elsewhere through Ptr<GameObject>.
class GameObject final : public Object {
public:
    // A new active root object in the active scene (one named "Untitled" is
    // made when no scene is loaded).
    static GameObject& Create(std::string _name = "GameObject");
    // A new active root object in _scene, which must be loaded.
    static GameObject& Create(std::string _name, Scene _scene);

    std::string name;
    // Not shown in tools' object lists.
    bool hidden = false;
    // Left out when a scene is saved.
    bool neverSaved = false;

    // 0..31; other values are refused with an error.
    int layer() const { return m_layer; }
    void setLayer(int _layer);

    bool activeSelf() const { return m_activeSelf; }
    // Active itself and every parent active.
    bool activeInHierarchy() const;
    void SetActive(bool _active);

    GameObject* parent() const { return m_parent; }
    const std::vector<GameObject*>& children() const { return m_children; }
    // Moves the object (with its children) under _parent, or to the roots of
    // its scene for null, as the last child. With _worldPositionStays the world
    // pose is kept, else the local one. Enable and disable follow at once when
    // the move changes whether the object is active in the hierarchy. Refused,
    // with an error, for its own descendants and destroyed objects.
    void SetParent(GameObject* _parent, bool _worldPositionStays = true);

    Scene scene() const;
    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    // Adds a new T; on an active object its creation and enable callbacks run
    // before this returns.
    template <class T, class... Args> T& AddComponent(Args&&... _args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Platform::Component");
        auto component = std::make_unique<T>(std::forward<Args>(_args)...);
        T& added = *component;
        Attach(std::move(component), ExecutionOrderOf<T>());
        return added;
    }

    // The first component of type T on this object (disabled ones included), or null.
    template <class T> T* GetComponent() const {
        for (const auto& component : m_components) {
            if (component->destroyed()) continue;
            if (T* found = dynamic_cast<T*>(component.get())) return found;
        }
        return nullptr;
    }

    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        CollectComponents(found);
        return found;
    }

    // This object first, then its descendants depth first; objects inactive in
    // the hierarchy only with _includeInactive.
    template <class T> T* GetComponentInChildren(bool _includeInactive = false) const {
        if (!_includeInactive && !activeInHierarchy()) return nullptr;
        if (T* found = GetComponent<T>()) return found;
        for (GameObject* child : m_children) {
            if (T* found = child->GetComponentInChildren<T>(_includeInactive)) return found;
        }
        return nullptr;
    }

    template <class T> std::vector<T*> GetComponentsInChildren(bool _includeInactive = false) const {
        std::vector<T*> found;
        if (_includeInactive || activeInHierarchy()) CollectInChildren(found, _includeInactive);
        return found;
    }

    // This object first, then its parents upwards; objects inactive in the
    // hierarchy only with _includeInactive.
    template <class T> T* GetComponentInParent(bool _includeInactive = false) const {
        for (const GameObject* object = this; object; object = object->m_parent) {
            if (!_includeInactive && !object->activeInHierarchy()) continue;
            if (T* found = object->GetComponent<T>()) return found;
        }
        return nullptr;
    }

    // Tells the components of this active object of a trigger overlap with
    // _other; the physics bridge calls it.
    void SendTrigger(TriggerEvent _event, Collider& _other);

private:
    friend class SceneRuntime;

    GameObject(std::string _name, int _scene);

    void Attach(std::unique_ptr<Component> _component, int _executionOrder);

    template <class T> void CollectComponents(std::vector<T*>& _found) const {
        for (const auto& component : m_components) {
            if (component->destroyed()) continue;
            if (T* found = dynamic_cast<T*>(component.get())) _found.push_back(found);
        }
    }

    template <class T> void CollectInChildren(std::vector<T*>& _found, bool _includeInactive) const {
        CollectComponents(_found);
        for (GameObject* child : m_children) {
            if (_includeInactive || child->m_activeSelf) child->CollectInChildren(_found, _includeInactive);
        }
    }

    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<GameObject*> m_children;
    GameObject* m_parent = nullptr;
    int m_scene = 0;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_destroyPending = false;
    bool m_destroying = false;
    bool m_deadComponents = false; // some components are destroyed and wait to be freed
};

} // namespace Platform
