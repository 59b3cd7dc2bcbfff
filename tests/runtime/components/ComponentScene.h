#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Time.h"
#include "runtime/components/KvComponent.h"
#include "runtime/components/KvSceneSettings.h"
#include "runtime/components/KvWorld.h"

// Scenes for the component tests: a headless runner that pays out one fixed
// step a frame, and a probe component that writes its callbacks to a journal.
namespace ComponentTest {

inline std::vector<std::string>& Journal() {
    static std::vector<std::string> s_lines;
    return s_lines;
}

// Hears the nearest probe above it, else the world; depends on what it is told.
class Probe : public KvComponent {
public:
    std::string label = "probe";
    int creations = 0;
    // Throws from its creation while set.
    bool failCreate = false;
    std::vector<KvComponent*> dependencies;
    // Runs inside the after-step callback, once.
    std::function<void()> afterStepOnce;

    void OnBeforeRigidStep() override {
        Journal().push_back(label + ".rigid");
        KvComponent::OnBeforeRigidStep();
    }
    void OnBeforeStep() override {
        Journal().push_back(label + ".before");
        KvComponent::OnBeforeStep();
    }
    void OnAfterStep() override {
        Journal().push_back(label + ".after");
        if (afterStepOnce) std::exchange(afterStepOnce, nullptr)();
        KvComponent::OnAfterStep();
    }
    void OnAfterUpdate() override {
        Journal().push_back(label + ".update");
        KvComponent::OnAfterUpdate();
    }

protected:
    void Create() override {
        if (failCreate) throw std::invalid_argument("probe refused");
        ++creations;
        Journal().push_back(label + ".create");
        KvComponent::Create();
    }
    void Destroy() override {
        Journal().push_back(label + ".destroy");
        KvComponent::Destroy();
    }
    KvComponent* GetComponentMaster() override {
        for (Platform::GameObject* o = gameObject().parent(); o; o = o->parent())
            if (Probe* probe = o->GetComponent<Probe>()) return probe;
        return &KvWorld::instance();
    }
    void RegisterDependencies() override {
        for (KvComponent* dependency : dependencies) AddDependency(*dependency);
    }
};

class ComponentScene : public testing::Test {
protected:
    ComponentScene() {
        Journal().clear();
        Platform::Time::setFixedDeltaTime(0.02f);
    }
    ~ComponentScene() override {
        Platform::FrameLoop::Quit();
        for (int a = 0; a < Platform::Physics::LayerCount; ++a)
            for (int b = a; b < Platform::Physics::LayerCount; ++b)
                Platform::Physics::IgnoreLayerCollision(a, b, false);
    }

    Platform::HeadlessRunner runner{0.02};

    void Steps(int _count) { runner.RunFrames(_count); }

    // The scene's settings, added before the world exists so it finds them.
    static KvSceneSettings& Settings(bool _async) {
        auto& settings = Platform::GameObject::Create("Settings").AddComponent<KvSceneSettings>();
        settings.asyncSimulation = _async;
        return settings;
    }

    // A probe on a new object, under `_parent` when given; `_enabled` false adds it disabled.
    static Probe& MakeProbe(std::string _label, Platform::GameObject* _parent = nullptr, bool _active = true) {
        Platform::GameObject& object = Platform::GameObject::Create(_label);
        if (!_active) object.SetActive(false);
        if (_parent) object.SetParent(_parent, false);
        Probe& probe = object.AddComponent<Probe>();
        probe.label = std::move(_label);
        return probe;
    }
};

} // namespace ComponentTest
