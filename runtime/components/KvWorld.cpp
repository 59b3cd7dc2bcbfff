/*
 * Drives the engine world in two halves per physics step: FixedUpdate runs the callbacks due
 * before the rigid step and arms a flag, and the after-rigid-step hook uses up that flag to
 * advance the world. An asynchronous advance leaves its after-step callbacks pending until the
 * next step. Update interpolates the result for each frame. Walks over the components are
 * bracketed by BeginWalk and EndWalk, so disabling the last component during one does not destroy
 * the world object under the running walk.
 */
#include "runtime/components/KvWorld.h"

#include "platform/base/SystemInfo.h"
#include "platform/physics/Physics.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvBody.h"
#include "runtime/components/KvSceneSettings.h"
#include "runtime/native/KvNative.h"

Platform::Ptr<KvWorld> KvWorld::sm_instance;

KvWorld& KvWorld::instance() {
    if (KvWorld* world = sm_instance.get()) return *world;
    Platform::GameObject& object = Platform::GameObject::Create(ObjectName);
    object.hidden = true;
    object.neverSaved = true;
    // Enabling registers it as the instance and creates the engine world.
    KvWorld& world = object.AddComponent<KvWorld>();
    sm_instance = &world;
    return world;
}

bool KvWorld::created() { return sm_instance.get() != nullptr; }

KvSceneSettings& KvWorld::settings() {
    if (KvSceneSettings* cached = m_settings.get()) return *cached;
    const std::vector<KvSceneSettings*> found = Platform::Scenes::FindObjectsOfType<KvSceneSettings>(true);
    KvSceneSettings& chosen = found.empty() ? gameObject().AddComponent<KvSceneSettings>() : *found.front();
    m_settings = &chosen;
    return chosen;
}

bool KvWorld::asyncSimulation() { return settings().asyncSimulation; }

void KvWorld::ComponentEnabled() { ++m_enabledComponents; }

void KvWorld::ComponentDisabled() {
    --m_enabledComponents;
    if (m_enabledComponents > 0) return;
    if (m_walking > 0)
        m_destroyPending = true;
    else
        DestroyObject();
}

void KvWorld::EndWalk() {
    // Only the end of the outermost walk acts on a pending destruction.
    if (--m_walking > 0 || !m_destroyPending) return;
    m_destroyPending = false;
    // The count is tested again because a component may have been enabled since the request; the
    // world then stays.
    if (m_enabledComponents <= 0) DestroyObject();
}

void KvWorld::DestroyObject() {
    if (!destroyed()) Platform::Object::DestroyImmediate(&gameObject());
}

bool KvWorld::RayCast(Platform::Vec3 _origin, Platform::Vec3 _direction, float _distance, const KvBody* _skip,
                      KvBody*& _body, Platform::Vec3& _point, Platform::Vec3& _normal, int32_t& _face) {
    _body = nullptr;
    _point = {0.0f, 0.0f, 0.0f};
    _normal = {0.0f, 0.0f, 0.0f};
    _face = -1;
    int32_t object = -1;
    const bool hit = KvNative::WorldRayCast(m_worldID, _origin, _direction, _distance, _skip ? _skip->objectID() : -1,
                                            object, _point, _normal, _face);
    if (hit) _body = KvBody::Find(object);
    return hit;
}

void KvWorld::RegisterComponent() { sm_instance = this; }

void KvWorld::Create() {
    CreateWorld();
    // Token 0 means not hooked, so a repeated Create cannot register a second callback and advance
    // twice per step.
    if (m_stepHook == 0) m_stepHook = Platform::FrameLoop::afterRigidStep.Add([this] { AfterRigidStep(); });
    KvComponent::Create();
}

void KvWorld::Destroy() {
    // Unhooked before the world goes, so no later step reaches this component through the
    // callback.
    if (m_stepHook != 0) Platform::FrameLoop::afterRigidStep.Remove(m_stepHook);
    m_stepHook = 0;
    DestroyWorld();
    KvComponent::Destroy();
}

void KvWorld::CreateWorld() {
    // An existing world is kept as it is, so the settings below are applied only when a new one is
    // made.
    if (KvNative::WorldExists(m_worldID)) return;
    KvSceneSettings& config = settings();
    const int32_t workers =
        KvSceneSettings::WorkerCount(config.workerThreads(), Platform::SystemInfo::ProcessorCount());
    if (workers > 0) KvNative::ThreadsStartWorkers(workers);

    m_worldID = KvNative::CreateWorld();
    KvNative::WorldSetSimulationStep(m_worldID, config.simulationStep);
    KvNative::WorldSetSimulationSubstepPower(m_worldID, config.substepPower);
    KvNative::WorldSetSolverIterations(m_worldID, config.solverIterations);
    KvNative::WorldSetGlobalGravity(m_worldID, config.globalGravity);
    KvNative::WorldSetGlobalPressure(m_worldID, config.globalPressure);

    // Later changes of the engine's matrix do not reach the world.
    for (int32_t a = 0; a < Platform::Physics::LayerCount; ++a)
        for (int32_t b = a; b < Platform::Physics::LayerCount; ++b)
            KvNative::WorldSetColliding(m_worldID, a, b, !Platform::Physics::GetIgnoreLayerCollision(a, b));
}

void KvWorld::DestroyWorld() {
    // Disarmed so that a world made later waits for its own FixedUpdate before it advances.
    m_advanceSimulation = false;
    // The callbacks of an advance whose bodies are gone with the world are dropped.
    m_afterStepPending = false;
    // The id is not reset after destruction, so existence is asked of the engine rather than read
    // from the id.
    if (!KvNative::WorldExists(m_worldID)) return;
    KvNative::DestroyWorld(m_worldID);
    KvNative::ThreadsStopWorkers();
}

void KvWorld::FixedUpdate() {
    BeginWalk();
    OnBeforeRigidStep();
    EndWalk();
    m_advanceSimulation = true;
}

void KvWorld::AfterRigidStep() {
    // Without a FixedUpdate since the last advance the trigger does nothing.
    if (!m_advanceSimulation || !isValid()) return;
    m_advanceSimulation = false;
    BeginWalk();
    if (asyncSimulation())
        StepAsynchronous();
    else
        StepSynchronous();
    EndWalk();
}

void KvWorld::StepSynchronous() {
    // After a switch from asynchronous mode one advance is still outstanding; it is waited for and
    // its callbacks are delivered before the world steps again.
    if (m_afterStepPending) {
        m_afterStepPending = false;
        KvNative::AsyncSync();
        OnAfterStep();
    }
    KvNative::WorldAsyncDisable(m_worldID);
    KvNative::DebugClear();
    OnBeforeStep();
    KvNative::WorldAdvance(m_worldID);
    OnAfterStep();
}

void KvWorld::StepAsynchronous() {
    KvNative::WorldAsyncSnapshot(m_worldID);
    // The callbacks of an advance started in step 1 run here in step 2, ahead of the before-step
    // callbacks for the next advance.
    if (m_afterStepPending) {
        m_afterStepPending = false;
        OnAfterStep();
    }
    KvNative::DebugClear();
    OnBeforeStep();
    KvNative::WorldAdvanceAsync(m_worldID);
    m_afterStepPending = true;
}

void KvWorld::Update() {
    if (!isValid()) return;
    const float step = Platform::Time::fixedDeltaTime();
    // The fraction of a step elapsed since the last fixed time: step 0.02, time 1.01 and fixed
    // time 1.00 give 0.5.
    KvNative::WorldInterpolate(m_worldID, (Platform::Time::time() - Platform::Time::fixedTime()) / step);
    BeginWalk();
    OnAfterUpdate();
    EndWalk();
    KvNative::DebugDraw();
}
