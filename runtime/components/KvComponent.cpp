/*
 * Runs the life cycle and the callback tree of the physics components. Enabling registers the
 * component and its dependencies and creates it if they are all created; otherwise the
 * onAfterCreate event of a dependency tries again later. Creation also subscribes to the four step
 * and frame events of the master, and destruction ends that. The subscriptions capture this, so
 * they have to be removed before the component goes away.
 */
#include "runtime/components/KvComponent.h"

#include "runtime/components/KvWorld.h"

KvComponent::~KvComponent() {
    ClearDependencies();
    Unsubscribe();
}

// Only listens for later creations; a dependency that is already created raises nothing here,
// which is why OnEnable calls CreateIfReady afterwards.
void KvComponent::AddDependency(KvComponent& _component) {
    Dependency dependency;
    dependency.component = &_component;
    dependency.created = _component.onAfterCreate.Add([this](KvComponent& _c) { OnDependencyCreate(_c); });
    dependency.destroyed = _component.onBeforeDestroy.Add([this](KvComponent& _c) { OnDependencyDestroy(_c); });
    m_dependencies.push_back(dependency);
}

// True for an empty list, so a component without dependencies is created as soon as it is enabled.
// A dependency whose pointer has become null counts as not created.
bool KvComponent::DependenciesAreValid() const {
    for (const Dependency& dependency : m_dependencies) {
        const KvComponent* component = dependency.component.get();
        if (!component || !component->m_valid) return false;
    }
    return true;
}

void KvComponent::ClearDependencies() {
    for (Dependency& dependency : m_dependencies) {
        if (KvComponent* component = dependency.component.get()) {
            component->onAfterCreate.Remove(dependency.created);
            component->onBeforeDestroy.Remove(dependency.destroyed);
        }
    }
    m_dependencies.clear();
}

void KvComponent::CreateIfReady() {
    if (DependenciesAreValid()) CreateOnce();
}

// A created component is never created again: a dependency that is destroyed
// and created anew must not give its dependants a second set of engine objects.
void KvComponent::CreateOnce() {
    if (!m_valid) Create();
}

void KvComponent::OnDependencyCreate(KvComponent& _component) {
    (void)_component;
    CreateIfReady();
}

void KvComponent::UpdateHierarchy() {
    // Has to run before m_master changes, as it removes the tokens from the master they came from.
    Unsubscribe();
    m_master = GetComponentMaster();
    Subscribe();
}

void KvComponent::OnBeforeRigidStep() { onBeforeRigidStep.Raise(); }
void KvComponent::OnBeforeStep() { onBeforeStep.Raise(); }
void KvComponent::OnAfterStep() { onAfterStep.Raise(); }
void KvComponent::OnAfterUpdate() { onAfterUpdate.Raise(); }

void KvComponent::Create() {
    Unsubscribe();
    m_master = GetComponentMaster();
    Subscribe();
    // Set before the event, because dependants answer it by checking this flag; set afterwards,
    // they would find it false and stay uncreated.
    m_valid = true;
    onAfterCreate.Raise(*this);
}

void KvComponent::Destroy() {
    onBeforeDestroy.Raise(*this);
    Unsubscribe();
    m_valid = false;
}

// The end of a failed creation: unlike Destroy it raises no onBeforeDestroy.
void KvComponent::Abandon() {
    Unsubscribe();
    m_valid = false;
}

KvComponent* KvComponent::GetComponentMaster() { return nullptr; }

void KvComponent::RegisterComponent() { KvWorld::instance().ComponentEnabled(); }

void KvComponent::UnregisterComponent() {
    // Asking for the instance would make a world where there is none, so one that is already gone
    // is left alone.
    if (KvWorld::created()) KvWorld::instance().ComponentDisabled();
}

void KvComponent::OnEnable() {
    RegisterComponent();
    // Must come before CreateIfReady, which would take a still empty list as ready.
    RegisterDependencies();
    CreateIfReady();
}

// Calls Destroy even when the component was never created, so a derived Destroy has to cope with
// having nothing to take down.
void KvComponent::OnDisable() {
    Destroy();
    ClearDependencies();
    UnregisterComponent();
}

void KvComponent::Subscribe() {
    KvComponent* master = m_master.get();
    if (!master) return;
    m_masterTokens[0] = master->onBeforeRigidStep.Add([this] { OnBeforeRigidStep(); });
    m_masterTokens[1] = master->onBeforeStep.Add([this] { OnBeforeStep(); });
    m_masterTokens[2] = master->onAfterStep.Add([this] { OnAfterStep(); });
    m_masterTokens[3] = master->onAfterUpdate.Add([this] { OnAfterUpdate(); });
}

void KvComponent::Unsubscribe() {
    if (KvComponent* master = m_master.get()) {
        master->onBeforeRigidStep.Remove(m_masterTokens[0]);
        master->onBeforeStep.Remove(m_masterTokens[1]);
        master->onAfterStep.Remove(m_masterTokens[2]);
        master->onAfterUpdate.Remove(m_masterTokens[3]);
    }
    // Cleared so that a second call does not present old tokens to a master again.
    for (auto& token : m_masterTokens) token = 0;
}
