#pragma once

#include <cstdint>

#include "platform/base/Event.h"
#include "platform/base/Vec3.h"
#include "platform/scene/Ptr.h"
#include "runtime/components/KvComponent.h"

class KvBody;
class KvSceneSettings;

// The scene's world component: it owns the one engine world, advances it once
// per engine physics step (synchronously, or on the workers between two steps)
// and interpolates it once per frame. It lives on a hidden object of its own,
// made by the first enabled physics component and destroyed when the last one
// is disabled. The step trigger is the frame loop's after-rigid-step hook.
class KvWorld final : public KvComponent {
public:
    // The name of the hidden object the world component lives on.
    static constexpr const char* ObjectName = "__Hidden_Lattix_World__";

    // The scene's world component, made (with its object and engine world) when
    // there is none.
    static KvWorld& instance();
    // Whether a world component exists; lets listeners leave its events without making one.
    static bool created();

    int32_t worldID() const { return m_worldID; }
    // The settings in use: the cached ones, else the first in the scene, else new
    // defaults added to the world's own object.
    KvSceneSettings& settings();
    bool asyncSimulation();
    // Enabled physics components other than the world itself.
    int32_t enabledComponents() const { return m_enabledComponents; }

    void ComponentEnabled();
    // The last one gone destroys the world object at once, or, in the middle of
    // a step or frame walk of the tree, at the end of that walk.
    void ComponentDisabled();

    // Presets the outputs to a miss (no body, zero point and normal, face -1);
    // on a hit the body is the one registered for the object hit.
    bool RayCast(Platform::Vec3 _origin, Platform::Vec3 _direction, float _distance, const KvBody* _skip,
                 KvBody*& _body, Platform::Vec3& _point, Platform::Vec3& _normal, int32_t& _face);

    // The trigger reports that an engine physics step has finished its rigid
    // step; the armed step advances the world once.
    void AfterRigidStep();

protected:
    void Create() override;
    void Destroy() override;
    void RegisterComponent() override;
    void UnregisterComponent() override {}

    void FixedUpdate() override;
    void Update() override;

private:
    void CreateWorld();
    void DestroyWorld();
    void StepSynchronous();
    void StepAsynchronous();
    // Counts nested walks of the tree; a destruction asked for inside one waits for its end.
    void BeginWalk() { ++m_walking; }
    void EndWalk();
    void DestroyObject();

    static Platform::Ptr<KvWorld> sm_instance;

    Platform::Ptr<KvSceneSettings> m_settings;
    Platform::Event<>::Token m_stepHook = 0;
    int32_t m_enabledComponents = 0;
    int32_t m_worldID = -1;
    int32_t m_walking = 0;
    bool m_advanceSimulation = false;
    bool m_afterStepPending = false;
    bool m_destroyPending = false;
};
