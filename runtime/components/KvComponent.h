#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"

// The base of every physics component of a scene. It creates its engine objects
// once the components it depends on are created, and it hangs in a callback tree
// rooted at the world component: each step and frame callback does its own work,
// then raises its event, which reaches the children that chose it as master, so
// parents always run before their children.
class KvComponent : public Platform::Component {
public:
    // An indexed view of per-node, per-link or per-face data. It checks no range:
    // the callbacks do what checking there is.
    template <class T> class PropertyArrayRO {
    public:
        PropertyArrayRO(int32_t _count, std::function<T(int32_t)> _read)
            : m_count(_count), m_readCallback(std::move(_read)) {}
        int32_t Count() const { return m_count; }
        T operator[](int32_t _index) const { return m_readCallback(_index); }

    protected:
        int32_t m_count;
        std::function<T(int32_t)> m_readCallback;
    };

    template <class T> class PropertyArrayRW : public PropertyArrayRO<T> {
    public:
        PropertyArrayRW(int32_t _count, std::function<T(int32_t)> _read, std::function<void(int32_t, T)> _write)
            : PropertyArrayRO<T>(_count, std::move(_read)), m_writeCallback(std::move(_write)) {}
        void Set(int32_t _index, T _value) const { m_writeCallback(_index, std::move(_value)); }

    private:
        std::function<void(int32_t, T)> m_writeCallback;
    };

    // Raised when the component has created its engine objects.
    Platform::Event<KvComponent&> onAfterCreate;
    // Once per engine physics step, before the engine's rigid-body step.
    Platform::Event<> onBeforeRigidStep;
    // Before each advance of the soft-body world.
    Platform::Event<> onBeforeStep;
    // After each advance (in asynchronous mode at the next physics step).
    Platform::Event<> onAfterStep;
    // Once per frame, after the interpolation.
    Platform::Event<> onAfterUpdate;
    // Raised before the component destroys its engine objects.
    Platform::Event<KvComponent&> onBeforeDestroy;

    ~KvComponent() override;

    // True between creation and destruction.
    bool isValid() const { return m_valid; }

    // `_component` must be created before this one.
    void AddDependency(KvComponent& _component);
    bool DependenciesAreValid() const;
    void ClearDependencies();
    // Creates the component when its dependencies are created and it is not created yet.
    void CreateIfReady();
    // Creates the component now unless it is created already.
    void CreateOnce();
    // Leaves the current master and hangs the step callbacks on the one
    // GetComponentMaster names now.
    void UpdateHierarchy();

    // The step callbacks: own work, then the event of the same name.
    virtual void OnBeforeRigidStep();
    virtual void OnBeforeStep();
    virtual void OnAfterStep();
    virtual void OnAfterUpdate();

protected:
    // Derived classes create their engine objects first, then call this. A
    // derived creation that throws undoes what it made before the exception
    // leaves it, so the component stays uncreated.
    virtual void Create();
    // Derived classes destroy their engine objects first, then call this.
    virtual void Destroy();
    // The component whose events this one hears; none for the root.
    virtual KvComponent* GetComponentMaster();
    virtual void RegisterDependencies() {}
    // Counts the component with the world component (creating it when there is none).
    virtual void RegisterComponent();
    virtual void UnregisterComponent();

    void OnEnable() override;
    void OnDisable() override;

    // A derived creation: `_make` builds the engine objects, then the base
    // creation runs. When either throws, `_undo` takes down whatever was made
    // and the component stays uncreated; the exception goes on to the caller.
    template <class Make, class Undo> void CreateOrUndo(Make _make, Undo _undo) {
        try {
            _make();
            KvComponent::Create();
        } catch (...) {
            _undo();
            Abandon();
            throw;
        }
    }

    void OnDependencyCreate(KvComponent& _component);
    void OnDependencyDestroy(KvComponent& _component) { (void)_component; }

private:
    struct Dependency {
        Platform::Ptr<KvComponent> component;
        Platform::Event<KvComponent&>::Token created = 0;
        Platform::Event<KvComponent&>::Token destroyed = 0;
    };

    void Subscribe();
    void Unsubscribe();
    void Abandon();

    std::vector<Dependency> m_dependencies;
    Platform::Ptr<KvComponent> m_master;
    Platform::Event<>::Token m_masterTokens[4] = {0, 0, 0, 0};
    bool m_valid = false;
};
