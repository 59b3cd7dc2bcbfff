/*
 * Keeps the scenes, the object hierarchy and the component lifecycle in one shared instance.
 * Components enter through Attach, are woken by Wake (Awake, then OnEnable) once their object is
 * active, and are then driven by the frame passes, which walk a copy of the ordered component
 * list. Destruction has two stages: callbacks run and the objects are marked and unlinked, then
 * Collect frees the memory at the end of the frame. Callbacks may re-enter nearly any method here,
 * so state flags are set before the callback they belong to, and lists are copied before they are
 * walked.
 */
#include "platform/scene/SceneRuntime.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/Log.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace Platform {

namespace {

// Stable, so components of equal order keep the order they were collected in: orders 5, 0, 5
// become 0, then the first 5, then the second.
void SortByExecutionOrder(std::vector<Component*>& _components) {
    std::stable_sort(_components.begin(), _components.end(), [](const Component* _a, const Component* _b) {
        return _a->executionOrder() < _b->executionOrder();
    });
}

// _object and its descendants depth first, parents before children; with
// _activeOnly, only through children that are active themselves.
void CollectSubtree(GameObject& _object, bool _activeOnly, std::vector<GameObject*>& _out) {
    // The starting object is added whatever its own active flag. HierarchyChanged relies on this
    // when the object has just been switched off; AllComponents tests its roots itself.
    _out.push_back(&_object);
    for (GameObject* child : _object.children()) {
        if (!_activeOnly || child->activeSelf()) CollectSubtree(*child, _activeOnly, _out);
    }
}

} // namespace

SceneRuntime& SceneRuntime::Get() {
    static SceneRuntime s_runtime;
    return s_runtime;
}

// ---- scenes ----

SceneRuntime::SceneData* SceneRuntime::FindScene(int _handle) {
    // Handles count up from 1, so 0, the handle of a default Scene, stands for no scene.
    if (_handle == 0) return nullptr;
    if (m_kept && m_kept->handle == _handle) return m_kept.get();
    for (auto& scene : m_scenes) {
        if (scene->handle == _handle) return scene.get();
    }
    return nullptr;
}

// Handles are not reused, so a Scene left over from an unloaded scene cannot match a later one.
// The new scene becomes active only if none is.
int SceneRuntime::CreateScene(std::string _name) {
    auto scene = std::make_unique<SceneData>();
    scene->handle = ++m_lastScene;
    scene->name = std::move(_name);
    int handle = scene->handle;
    m_scenes.push_back(std::move(scene));
    if (m_activeScene == 0) m_activeScene = handle;
    return handle;
}

// Searches the loaded scenes only, so the kept scene's handle gives false. With scenes 1, 2 and 3
// loaded and 1 active, unloading 1 makes 2 active; with no other scene the active handle stays 0.
bool SceneRuntime::UnloadScene(int _handle) {
    auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& _s) { return _s->handle == _handle; });
    if (it == m_scenes.end()) return false;
    SceneData& scene = **it;
    if (m_activeScene == _handle) {
        // So that objects made by the destroy callbacks below land elsewhere.
        m_activeScene = 0;
        for (auto& other : m_scenes) {
            if (other->handle != _handle) {
                m_activeScene = other->handle;
                break;
            }
        }
    }
    // Each destroyed root takes itself out of scene.roots, hence the copy. The outer loop repeats
    // because destroy callbacks may have added new roots to this scene.
    while (!scene.roots.empty()) {
        std::vector<GameObject*> roots = scene.roots;
        for (GameObject* root : roots) DestroyObjectNow(*root);
    }
    // Searched again because a callback may have created a scene and so invalidated the iterator.
    // The SceneData itself does not move, since the vector holds only pointers to it.
    m_scenes.erase(
        std::find_if(m_scenes.begin(), m_scenes.end(), [&](const auto& _s) { return _s->handle == _handle; }));
    return true;
}

// The kept scene is not in m_scenes and so cannot become the active one.
bool SceneRuntime::SetActiveScene(int _handle) {
    for (auto& scene : m_scenes) {
        if (scene->handle == _handle) {
            m_activeScene = _handle;
            return true;
        }
    }
    return false;
}

std::vector<int> SceneRuntime::LoadedScenes() const {
    std::vector<int> handles;
    for (const auto& scene : m_scenes) handles.push_back(scene->handle);
    return handles;
}

// Made on first use. Its handle comes from the same counter as the others, so FindScene can tell
// them all apart.
int SceneRuntime::KeptScene() {
    if (!m_kept) {
        m_kept = std::make_unique<SceneData>();
        m_kept->handle = ++m_lastScene;
        m_kept->name = "KeptAcrossLoads";
    }
    return m_kept->handle;
}

// Moves the whole tree that _object belongs to, since only roots are listed in a scene; a child is
// not split from its parent.
void SceneRuntime::KeepAcrossLoads(GameObject& _object) {
    if (_object.destroyed() || _object.m_destroying) return;
    GameObject* root = &_object;
    while (root->m_parent) root = root->m_parent;
    int kept = KeptScene();
    if (root->m_scene == kept) return;
    // Must come before MoveToScene: Detach finds the old root list through m_scene.
    Detach(*root);
    m_kept->roots.push_back(root);
    MoveToScene(*root, kept);
}

// The result follows the scenes in load order, then the kept scene, each in hierarchy order rather
// than execution order. Disabled components are included even without _includeInactive, which
// concerns objects only.
std::vector<Component*> SceneRuntime::AllComponents(bool _includeInactive) {
    std::vector<SceneData*> scenes;
    for (auto& scene : m_scenes) scenes.push_back(scene.get());
    if (m_kept) scenes.push_back(m_kept.get());
    std::vector<Component*> found;
    std::vector<GameObject*> objects;
    for (SceneData* scene : scenes) {
        for (GameObject* root : scene->roots) {
            if (!_includeInactive && !root->activeSelf()) continue;
            objects.clear();
            CollectSubtree(*root, !_includeInactive, objects);
            for (GameObject* object : objects) {
                for (const auto& component : object->m_components) {
                    if (!component->destroyed()) found.push_back(component.get());
                }
            }
        }
    }
    return found;
}

// ---- objects and components ----

GameObject& SceneRuntime::CreateObject(std::string _name, int _scene) {
    SceneData* scene = FindScene(_scene);
    if (!scene) throw std::invalid_argument("[Scene] objects can only be made in a loaded scene");
    // The object lives on the heap, so the returned reference holds when m_objects grows. It
    // starts as a root; SetParent moves it from there.
    m_objects.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(_name), _scene)));
    GameObject& object = *m_objects.back();
    scene->roots.push_back(&object);
    return object;
}

GameObject& SceneRuntime::CreateObjectInActiveScene(std::string _name) {
    // With no scene loaded the active handle is 0, so the new "Untitled" scene becomes the active
    // one and the next line uses its handle.
    if (!FindScene(m_activeScene)) CreateScene("Untitled");
    return CreateObject(std::move(_name), m_activeScene);
}

// Takes ownership of the component. It is woken at once if the object is active in the hierarchy,
// or when the batch closes if one is open; otherwise it waits until the object becomes active.
void SceneRuntime::Attach(GameObject& _object, std::unique_ptr<Component> _component, int _executionOrder) {
    if (_object.destroyed() || _object.m_destroying) {
        throw std::logic_error("[Scene] AddComponent on the destroyed object '" + _object.name + "'");
    }
    Component& component = *_component;
    component.m_gameObject = &_object;
    component.m_executionOrder = _executionOrder;
    _object.m_components.push_back(std::move(_component));
    // Inserts behind all components of the same order, which keeps m_ordered sorted: adding order
    // 0 to 0, 0, 10 puts it third.
    auto at = std::upper_bound(m_ordered.begin(), m_ordered.end(), _executionOrder,
                               [](int _order, const Component* _c) { return _order < _c->executionOrder(); });
    m_ordered.insert(at, &component);
    if (_object.activeInHierarchy()) Wake({&component});
}

void SceneRuntime::SetActive(GameObject& _object, bool _active) {
    if (_object.destroyed() || _object.m_destroying || _object.m_activeSelf == _active) return;
    bool before = _object.activeInHierarchy();
    _object.m_activeSelf = _active;
    // Under an inactive parent the flag changes but the effective state does not, so no callbacks
    // run until the parent is activated.
    if (_object.activeInHierarchy() != before) HierarchyChanged(_object, !before);
}

void SceneRuntime::SetParent(GameObject& _object, GameObject* _parent, bool _worldPositionStays) {
    if (_object.destroyed() || _object.m_destroying) {
        Log::Error("[Scene] cannot re-parent the destroyed object '" + _object.name + "'");
        return;
    }
    if (_parent == _object.m_parent) return;
    if (_parent) {
        if (_parent->destroyed() || _parent->m_destroying) {
            Log::Error("[Scene] cannot put '" + _object.name + "' under the destroyed object '" + _parent->name + "'");
            return;
        }
        // Walks up from the new parent. Meeting _object on the way, or at the very start when it
        // is its own parent, would close a loop that the recursive walks could not leave.
        for (const GameObject* p = _parent; p; p = p->m_parent) {
            if (p == &_object) {
                Log::Error("[Scene] cannot put '" + _object.name + "' under its own descendant '" + _parent->name +
                           "'");
                return;
            }
        }
    }
    Transform& transform = _object.m_transform;
    // The world values are read while the old parent is still in place; after the re-parenting
    // they would be computed from the new one.
    Vec3 position = transform.position();
    Quat rotation = transform.rotation();
    Vec3 scale = transform.lossyScale();
    bool before = _object.activeInHierarchy();

    // Detach must see the old m_parent to find the list that holds the object.
    Detach(_object);
    _object.m_parent = _parent;
    if (_parent) {
        _parent->m_children.push_back(&_object);
        if (_parent->m_scene != _object.m_scene) MoveToScene(_object, _parent->m_scene);
    } else {
        // An object that loses its parent stays in its current scene and becomes the last root
        // there.
        FindScene(_object.m_scene)->roots.push_back(&_object);
    }

    if (_worldPositionStays) {
        transform.setPosition(position);
        transform.setRotation(rotation);
        Vec3 parentScale = _parent ? _parent->m_transform.lossyScale() : Vec3{1.0f, 1.0f, 1.0f};
        // Turns the world scale into a local one: 6 under a parent scaled by 2 gives 3. On a
        // parent axis of 0 the value is kept undivided.
        auto divide = [](float _a, float _b) { return _b != 0.0f ? _a / _b : _a; };
        transform.localScale = {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y),
                                divide(scale.z, parentScale.z)};
    }
    // Moving between an active and an inactive parent changes the effective state, so the subtree
    // is woken or put to sleep as in SetActive.
    if (_object.activeInHierarchy() != before) HierarchyChanged(_object, !before);
}

// m_enabled is the wish; m_live records that OnEnable was called without its OnDisable yet.
// Setting m_live before each callback keeps the two paired, even if OnEnable disables the
// component again.
void SceneRuntime::SetEnabled(Component& _component, bool _enabled) {
    if (_component.m_enabled == _enabled) return;
    _component.m_enabled = _enabled;
    if (_component.destroyed() || _component.m_destroying) return;
    GameObject& object = *_component.m_gameObject;
    if (_enabled) {
        // A component not created yet is enabled by its creation.
        if (!_component.m_awake || _component.m_live || !object.activeInHierarchy() || object.m_destroying) return;
        _component.m_live = true;
        GuardCallback(_component, "OnEnable", [&] { _component.OnEnable(); });
    } else if (_component.m_live) {
        _component.m_live = false;
        GuardCallback(_component, "OnDisable", [&] { _component.OnDisable(); });
    }
}

void SceneRuntime::Destroy(Object* _object) {
    if (!_object || _object->destroyed()) return;
    if (auto* object = dynamic_cast<GameObject*>(_object)) {
        if (object->m_destroyPending || object->m_destroying) return;
        std::vector<GameObject*> subtree;
        CollectSubtree(*object, false, subtree);
        // Marking the whole subtree makes Leaving true at once for the components of its children
        // too, so they get no further updates this frame. Only the top object is queued, as
        // DestroyObjectNow takes the rest along.
        for (GameObject* o : subtree) o->m_destroyPending = true;
    } else if (auto* component = dynamic_cast<Component*>(_object)) {
        if (component->m_destroyPending || component->m_destroying) return;
        component->m_destroyPending = true;
    } else {
        Log::Error("[Scene] a transform goes with its object and cannot be destroyed alone");
        return;
    }
    m_destroyQueue.push_back(_object);
}

// Runs the destroy callbacks now, but the memory stays until Collect, so pointers held by a pass
// in progress can still be asked whether they are destroyed.
void SceneRuntime::DestroyImmediate(Object* _object) {
    if (!_object || _object->destroyed()) return;
    if (auto* object = dynamic_cast<GameObject*>(_object)) {
        DestroyObjectNow(*object);
    } else if (auto* component = dynamic_cast<Component*>(_object)) {
        DestroyComponentNow(*component);
    } else {
        Log::Error("[Scene] a transform goes with its object and cannot be destroyed alone");
    }
}

void SceneRuntime::SendTrigger(GameObject& _object, TriggerEvent _event, Collider& _other) {
    if (_object.destroyed() || _object.m_destroying || _object.m_destroyPending || !_object.activeInHierarchy()) {
        return;
    }
    std::vector<Component*> components;
    // Copied, because a callback may add a component and so reallocate the object's list.
    for (const auto& component : _object.m_components) components.push_back(component.get());
    for (Component* component : components) {
        // Tests m_awake and not m_live, so a disabled component gets trigger events as well.
        if (Leaving(*component) || !component->m_awake) continue;
        switch (_event) {
        case TriggerEvent::Enter:
            GuardCallback(*component, "OnTriggerEnter", [&] { component->OnTriggerEnter(_other); });
            break;
        case TriggerEvent::Stay:
            GuardCallback(*component, "OnTriggerStay", [&] { component->OnTriggerStay(_other); });
            break;
        case TriggerEvent::Exit:
            GuardCallback(*component, "OnTriggerExit", [&] { component->OnTriggerExit(_other); });
            break;
        }
        // A callback may have switched the object off or destroyed it; the remaining components
        // then hear nothing.
        if (!_object.activeInHierarchy() || _object.destroyed()) return;
    }
}

RoutineHandle SceneRuntime::StartRoutine(Component& _owner, Routine _routine) {
    GameObject& object = *_owner.m_gameObject;
    // The enabled flag is not tested, so a disabled component on an active object may start a
    // routine. A refusal returns an empty handle.
    if (_owner.destroyed() || _owner.m_destroying || _owner.m_destroyPending || object.m_destroyPending ||
        object.m_destroying || !object.activeInHierarchy()) {
        Log::Error("[Scene] a routine cannot start on '" + object.name + "': the object is inactive or destroyed");
        return {};
    }
    return m_routines.Start(&_owner, std::move(_routine));
}

RoutineHandle SceneRuntime::StartPlatformRoutine(Routine _routine) {
    return m_routines.Start(nullptr, std::move(_routine));
}

// Nested batches only count down: closing at depth 2 leaves 1 and wakes nothing, closing at 1
// wakes all. A close without an open batch is ignored. The list is emptied before any callback, so
// a batch opened in Awake starts fresh.
void SceneRuntime::EndBatch() {
    if (m_batchDepth == 0 || --m_batchDepth > 0) return;
    Wake(std::exchange(m_batch, {}));
}

// ---- lifecycle ----

bool SceneRuntime::Leaving(const Component& _component) {
    return _component.destroyed() || _component.m_destroyPending || _component.m_destroying ||
           _component.m_gameObject->m_destroyPending || _component.m_gameObject->m_destroying;
}

bool SceneRuntime::Runnable(const Component& _component) { return _component.m_live && !Leaving(_component); }

void SceneRuntime::Wake(std::vector<Component*> _components) {
    if (m_batchDepth > 0) {
        // A component can be queued twice, for example when its object is switched off and on
        // inside the batch. WakeOne's flags turn the second entry into a no-op.
        m_batch.insert(m_batch.end(), _components.begin(), _components.end());
        return;
    }
    SortByExecutionOrder(_components);
    for (Component* component : _components) WakeOne(*component);
}

void SceneRuntime::WakeOne(Component& _component) {
    GameObject& object = *_component.m_gameObject;
    auto canRun = [&] { return !Leaving(_component) && object.activeInHierarchy(); };
    if (!canRun()) return;
    if (!_component.m_awake) {
        // Set before the call so that Awake runs once. If Awake switches its object off and on
        // again outside a batch, the nested Wake finds m_awake set and calls OnEnable itself; the
        // check below then sees m_live and does not repeat it.
        _component.m_awake = true;
        GuardCallback(_component, "Awake", [&] { _component.Awake(); });
    }
    // Awake may have disabled, deactivated or destroyed it.
    if (_component.m_enabled && !_component.m_live && canRun()) {
        _component.m_live = true;
        GuardCallback(_component, "OnEnable", [&] { _component.OnEnable(); });
    }
}

// Takes its own copy of the list, so sorting it leaves the caller's order alone.
void SceneRuntime::Sleep(std::vector<Component*> _components) {
    SortByExecutionOrder(_components);
    for (Component* component : _components) {
        if (component->destroyed()) continue;
        if (component->m_live) {
            component->m_live = false;
            GuardCallback(*component, "OnDisable", [&] { component->OnDisable(); });
        }
        // Outside the m_live test, so the routines of a disabled component stop too when its
        // object goes inactive.
        m_routines.StopAll(*component);
    }
}

void SceneRuntime::HierarchyChanged(GameObject& _object, bool _nowActive) {
    std::vector<GameObject*> objects;
    // Children that are inactive themselves are left out with all below them, as their effective
    // state did not change. With A over inactive B over C, toggling A reaches only A's components.
    CollectSubtree(_object, true, objects);
    std::vector<Component*> components;
    for (GameObject* object : objects) {
        for (const auto& component : object->m_components) {
            if (!component->destroyed()) components.push_back(component.get());
        }
    }
    if (_nowActive) {
        Wake(std::move(components));
    } else {
        Sleep(std::move(components));
    }
}

// Works in phases over the whole subtree: flag the objects, OnDisable for all, OnDestroy for all,
// then mark everything destroyed. No component gets OnDestroy before the live ones have had
// OnDisable.
void SceneRuntime::DestroyObjectNow(GameObject& _object) {
    if (_object.destroyed() || _object.m_destroying) return;
    std::vector<GameObject*> objects;
    CollectSubtree(_object, false, objects);
    std::vector<Component*> components;
    for (GameObject* object : objects) {
        // Set before any callback, so that Attach, SetActive, SetParent and a nested destroy
        // refuse these objects while they are being taken down.
        object->m_destroying = true;
        for (const auto& component : object->m_components) {
            if (!component->destroyed() && !component->m_destroying) components.push_back(component.get());
        }
    }
    Sleep(components);
    // Sleep sorted only its own copy, so the OnDestroy order has to be made here.
    SortByExecutionOrder(components);
    for (Component* component : components) component->m_destroying = true;
    for (Component* component : components) {
        // A component whose object was never active had no Awake and so gets no OnDestroy.
        if (component->m_awake) GuardCallback(*component, "OnDestroy", [&] { component->OnDestroy(); });
    }
    for (GameObject* object : objects) {
        for (const auto& component : object->m_components) {
            if (component->destroyed()) continue;
            m_routines.StopAll(*component);
            component->MarkDestroyed();
        }
        object->m_transform.MarkDestroyed();
        object->MarkDestroyed();
    }
    // Only the top object is unlinked; its descendants stay linked to each other until they are
    // freed.
    Detach(_object);
    m_collect = true;
}

void SceneRuntime::DestroyComponentNow(Component& _component) {
    if (_component.destroyed() || _component.m_destroying) return;
    // Set first, so that a destroy call from within OnDisable or OnDestroy returns at once.
    _component.m_destroying = true;
    if (_component.m_live) {
        _component.m_live = false;
        GuardCallback(_component, "OnDisable", [&] { _component.OnDisable(); });
    }
    m_routines.StopAll(_component);
    if (_component.m_awake) GuardCallback(_component, "OnDestroy", [&] { _component.OnDestroy(); });
    m_routines.StopAll(_component);
    _component.MarkDestroyed();
    // Tells Collect which surviving objects have components to remove, so it can skip the others.
    _component.m_gameObject->m_deadComponents = true;
    m_collect = true;
}

// Call it before changing m_parent or m_scene, which select the list to erase from. The order of
// the remaining siblings is kept.
void SceneRuntime::Detach(GameObject& _object) {
    std::vector<GameObject*>* list = nullptr;
    if (_object.m_parent) {
        list = &_object.m_parent->m_children;
    } else if (SceneData* scene = FindScene(_object.m_scene)) {
        list = &scene->roots;
    }
    if (list) std::erase(*list, &_object);
}

// Changes only the scene handle of the object and its descendants; the caller updates the root
// lists.
void SceneRuntime::MoveToScene(GameObject& _object, int _scene) {
    _object.m_scene = _scene;
    for (GameObject* child : _object.m_children) MoveToScene(*child, _scene);
}

void SceneRuntime::Collect() {
    if (!m_collect) return;
    m_collect = false;
    auto dead = [](const Component* _c) { return _c->destroyed(); };
    // The raw pointers go before the memory they point to; m_ordered stays sorted, since erasing
    // keeps the order.
    std::erase_if(m_ordered, dead);
    std::erase_if(m_batch, dead);
    // Taken out first and freed last, so that destructors find every list whole.
    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<std::unique_ptr<GameObject>> deadObjects;
    for (auto& object : m_objects) {
        // A destroyed object takes all its components along, so only surviving objects need theirs
        // sorted out below.
        if (object->destroyed()) {
            deadObjects.push_back(std::move(object));
            continue;
        }
        if (!object->m_deadComponents) continue;
        for (auto& component : object->m_components) {
            if (component->destroyed()) deadComponents.push_back(std::move(component));
        }
        // Moving a unique_ptr out leaves null behind, and these empty slots are dropped here.
        std::erase(object->m_components, nullptr);
        object->m_deadComponents = false;
    }
    std::erase(m_objects, nullptr);
}

// ---- passes ----

template <class F> void SceneRuntime::RunPass(std::string_view _callback, bool _startedOnly, F&& _call) {
    // A copy: callbacks add and destroy components; destroyed ones stay in
    // memory until the end of the frame.
    std::vector<Component*> components = m_ordered;
    for (Component* component : components) {
        // Tested at each component's turn, so one disabled or destroyed earlier in the same pass
        // is skipped. A component added during the pass is not in the copy and waits for the next
        // one.
        if (!Runnable(*component) || (_startedOnly && !component->m_started)) continue;
        GuardCallback(*component, _callback, [&] { _call(*component); });
    }
}

// Calls Start once per component, in the first pass that finds it live; a component disabled until
// later gets it then. The update passes require m_started, so a component added after this pass
// has its first Update only after a later StartPass.
void SceneRuntime::StartPass() {
    std::vector<Component*> components = m_ordered;
    for (Component* component : components) {
        if (!Runnable(*component) || component->m_started) continue;
        component->m_started = true;
        GuardCallback(*component, "Start", [&] { component->Start(); });
    }
}

void SceneRuntime::FixedUpdatePass() {
    RunPass("FixedUpdate", true, [](Component& _c) { _c.FixedUpdate(); });
}

void SceneRuntime::AfterRigidStepPass() {
    RunPass("OnAfterRigidStep", true, [](Component& _c) { _c.OnAfterRigidStep(); });
}

void SceneRuntime::UpdatePass() {
    RunPass("Update", true, [](Component& _c) { _c.Update(); });
}

void SceneRuntime::LateUpdatePass() {
    RunPass("LateUpdate", true, [](Component& _c) { _c.LateUpdate(); });
}

void SceneRuntime::PausePass(bool _paused) {
    // Not limited to started components: a live one is told of the pause even before its Start.
    RunPass("OnApplicationPause", false, [&](Component& _c) { _c.OnApplicationPause(_paused); });
}

void SceneRuntime::QuitPass() {
    RunPass("OnApplicationQuit", false, [](Component& _c) { _c.OnApplicationQuit(); });
}

void SceneRuntime::EndOfFrame() {
    // Destroy callbacks may queue more objects, so this repeats until the queue is empty. It has
    // to be, before Collect frees the objects that its raw pointers refer to.
    while (!m_destroyQueue.empty()) {
        std::vector<Object*> queue = std::exchange(m_destroyQueue, {});
        for (Object* object : queue) DestroyImmediate(object);
    }
    Collect();
}

void SceneRuntime::DestroyEverything() {
    // Until nothing is left: destroy callbacks may make new objects in any scene.
    for (bool destroyedSome = true; destroyedSome;) {
        destroyedSome = false;
        std::vector<SceneData*> scenes;
        for (auto& scene : m_scenes) scenes.push_back(scene.get());
        if (m_kept) scenes.push_back(m_kept.get());
        for (SceneData* scene : scenes) {
            std::vector<GameObject*> roots = scene->roots;
            for (GameObject* root : roots) DestroyObjectNow(*root);
            destroyedSome = destroyedSome || !roots.empty();
        }
    }
    // Whatever is still queued was destroyed with its scene, so the pointers are dropped before
    // Collect frees the memory.
    m_destroyQueue.clear();
    m_routines.Clear();
    m_collect = true;
    Collect();
    m_scenes.clear();
    m_kept.reset();
    // m_lastScene keeps counting, so handles from before the shut-down do not match scenes made
    // afterwards.
    m_activeScene = 0;
    m_batch.clear();
    m_batchDepth = 0;
}

} // namespace Platform
