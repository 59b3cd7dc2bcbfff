#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Object.h"
#include "platform/scene/Routine.h"

namespace Platform {

class Collider; // the physics bridge's trigger and collision shapes
class GameObject;
class SettingsReader;
class Transform;

// A behaviour on a scene object. The platform calls the virtual callbacks below
// at fixed points; everything a component does starts there.
//
// Creation (Awake) runs once, when the object is first active in the hierarchy.
// Enable and disable run whenever the component starts or stops being enabled on
// an active object, synchronously inside AddComponent, SetActive, setEnabled,
// SetParent and DestroyImmediate. Start runs once before the component's first
// fixed step or frame. Destroy runs after disable, for a component that was
// created. Each pass runs components by execution order (lowest first; a type
// gives its own with `static constexpr int ExecutionOrder = ...;`, 0 otherwise),
// then in the order they were added. An exception thrown by a callback is logged
// with the component's name and the rest go on.
class Component : public Object {
public:
    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    // The name of its object.
    const std::string& name() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool _enabled);
    // Enabled on an object active in the hierarchy: between OnEnable and OnDisable.
    bool isActiveAndEnabled() const { return m_live; }
    int executionOrder() const { return m_executionOrder; }

    // Runs _routine at once up to its first wait, then once per frame; it stops
    // when it ends, when stopped, when the component is destroyed or when its
    // object is deactivated (disabling the component alone does not stop it).
    // Refused, with an error, while the object is inactive.
    RoutineHandle StartRoutine(Routine _routine);
    void StopRoutine(RoutineHandle _handle);
    void StopAllRoutines();

protected:
    Component() = default;

    // For a component built from a scene or template file: once, before Awake,
    // with its entry of the file. Every object of the file exists by then, so
    // references to them resolve here.
    virtual void ReadSettings(const SettingsReader& _settings) { (void)_settings; }
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // Once per frame, with Time::deltaTime() the scaled frame time.
    virtual void Update() {}
    // Once per frame after every Update and the routines.
    virtual void LateUpdate() {}
    // Once per fixed step, before the rigid-body step.
    virtual void FixedUpdate() {}
    // Once per fixed step, after the rigid-body step.
    virtual void OnAfterRigidStep() {}
    // Trigger overlaps that the physics bridge reports for this object. Like the
    // engine the game was designed for, they reach disabled components too.
    virtual void OnTriggerEnter(Collider& _other) { (void)_other; }
    virtual void OnTriggerStay(Collider& _other) { (void)_other; }
    virtual void OnTriggerExit(Collider& _other) { (void)_other; }
    virtual void OnApplicationPause(bool _paused) { (void)_paused; }
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class ObjectTree;
    friend class SceneRuntime;

    GameObject* m_gameObject = nullptr;
    int m_executionOrder = 0;
    bool m_enabled = true;
    bool m_awake = false;   // Awake has run
    bool m_live = false;    // OnEnable has run and OnDisable not since
    bool m_started = false; // Start has run
    bool m_destroyPending = false;
    bool m_destroying = false;
};

// The execution order a component type declares, 0 when it declares none.
template <class T> constexpr int ExecutionOrderOf() {
    if constexpr (requires { T::ExecutionOrder; }) {
        return T::ExecutionOrder;
    } else {
        return 0;
    }
}

} // namespace Platform
