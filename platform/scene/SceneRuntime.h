#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/RoutineScheduler.h"

namespace Platform {

class Collider;
class Component;
class GameObject;
class Object;
enum class TriggerEvent;

// The state behind GameObject, Component, Scenes and FrameLoop: every object,
// the scenes and their roots, the components in execution order, deferred
// destruction and the routines. Main thread only. Not for game code.
class SceneRuntime {
public:
    struct SceneData {
        int handle = 0;
        std::string name;
        std::vector<GameObject*> roots;
    };

    static SceneRuntime& Get();

    // Scenes. The kept scene is found by FindScene but is not among the loaded ones.
    SceneData* FindScene(int _handle);
    int CreateScene(std::string _name);
    bool UnloadScene(int _handle);
    int activeScene() const { return m_activeScene; }
    bool SetActiveScene(int _handle);
    std::vector<int> LoadedScenes() const;
    int KeptScene();
    void KeepAcrossLoads(GameObject& _object);
    std::vector<Component*> AllComponents(bool _includeInactive);

    // Objects and components.
    GameObject& CreateObject(std::string _name, int _scene);
    GameObject& CreateObjectInActiveScene(std::string _name);
    void Attach(GameObject& _object, std::unique_ptr<Component> _component, int _executionOrder);
    void SetActive(GameObject& _object, bool _active);
    void SetParent(GameObject& _object, GameObject* _parent, bool _worldPositionStays);
    void SetEnabled(Component& _component, bool _enabled);
    void Destroy(Object* _object);
    void DestroyImmediate(Object* _object);
    void SendTrigger(GameObject& _object, TriggerEvent _event, Collider& _other);
    RoutineHandle StartRoutine(Component& _owner, Routine _routine);
    // A routine of the platform itself (scene and asset loads): stepped with the
    // others, owned by no component, so it survives the scene that asked for it.
    RoutineHandle StartPlatformRoutine(Routine _routine);

    // Creation batches: components that become active while one is open are
    // created together, in execution order, when the outermost one closes.
    void BeginBatch() { ++m_batchDepth; }
    void EndBatch();

    // The passes of the frame loop.
    void StartPass();
    void FixedUpdatePass();
    void AfterRigidStepPass();
    void UpdatePass();
    void LateUpdatePass();
    void PausePass(bool _paused);
    void QuitPass();
    // Deferred destruction, then the memory of everything destroyed is freed.
    void EndOfFrame();
    // Destroys every object of every scene and forgets the scenes (shut-down).
    void DestroyEverything();

    RoutineScheduler& routines() { return m_routines; }

    // Destroyed, being destroyed or due to be at the end of the frame: the
    // component gets no more callbacks or routine steps.
    static bool Leaving(const Component& _component);

private:
    template <class F> void RunPass(std::string_view _callback, bool _startedOnly, F&& _call);

    static bool Runnable(const Component& _component);
    void Wake(std::vector<Component*> _components);
    void WakeOne(Component& _component);
    void Sleep(std::vector<Component*> _components);
    void HierarchyChanged(GameObject& _object, bool _nowActive);
    void DestroyObjectNow(GameObject& _object);
    void DestroyComponentNow(Component& _component);
    void Detach(GameObject& _object);
    void MoveToScene(GameObject& _object, int _scene);
    void Collect();

    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<std::unique_ptr<SceneData>> m_scenes; // loaded, in load order
    std::unique_ptr<SceneData> m_kept;
    int m_activeScene = 0;
    int m_lastScene = 0;

    std::vector<Component*> m_ordered; // by execution order, then order of addition
    std::vector<Component*> m_batch;
    int m_batchDepth = 0;
    std::vector<Object*> m_destroyQueue;
    bool m_collect = false;

    RoutineScheduler m_routines;
};

} // namespace Platform
