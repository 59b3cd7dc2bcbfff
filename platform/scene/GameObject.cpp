/*
 * Most operations on a scene object are handed to SceneRuntime: creation, activation, parenting,
 * trigger delivery and attaching components. What is worked out here is the layer check and the
 * active state through the parents.
 */
#include "platform/scene/GameObject.h"

#include "platform/base/Log.h"
#include "platform/scene/SceneRuntime.h"

namespace Platform {

GameObject::GameObject(std::string _name, int _scene) : name(std::move(_name)), m_transform(*this), m_scene(_scene) {}

GameObject& GameObject::Create(std::string _name) {
    return SceneRuntime::Get().CreateObjectInActiveScene(std::move(_name));
}

GameObject& GameObject::Create(std::string _name, Scene _scene) {
    return SceneRuntime::Get().CreateObject(std::move(_name), _scene.handle());
}

void GameObject::setLayer(int _layer) {
    if (_layer < 0 || _layer > 31) {
        // A refused value leaves the old layer in place: 32 logs an error and layer() still
        // returns what it did before.
        Log::Error("[Scene] layer " + std::to_string(_layer) + " of '" + name + "' is outside 0..31");
        return;
    }
    m_layer = _layer;
}

bool GameObject::activeInHierarchy() const {
    // Nothing is cached: the walk starts at this object and stops at the first inactive one, so
    // the cost grows with depth.
    for (const GameObject* object = this; object; object = object->m_parent) {
        if (!object->m_activeSelf) return false;
    }
    return true;
}

void GameObject::SetActive(bool _active) { SceneRuntime::Get().SetActive(*this, _active); }

void GameObject::SetParent(GameObject* _parent, bool _worldPositionStays) {
    SceneRuntime::Get().SetParent(*this, _parent, _worldPositionStays);
}

Scene GameObject::scene() const { return Scene(m_scene); }

void GameObject::SendTrigger(TriggerEvent _event, Collider& _other) {
    SceneRuntime::Get().SendTrigger(*this, _event, _other);
}

void GameObject::Attach(std::unique_ptr<Component> _component, int _executionOrder) {
    SceneRuntime::Get().Attach(*this, std::move(_component), _executionOrder);
}

} // namespace Platform
