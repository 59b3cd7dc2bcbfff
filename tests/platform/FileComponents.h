#pragma once

#include <string>
#include <vector>

#include "platform/files/Folder.h"
#include "platform/scene/AsyncOperation.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/SettingsReader.h"

// Components that the fixture files under tests/fixtures/content name, and the
// helpers that point the content folder there.
namespace FileTest {

using namespace Platform;

// Every callback the components below receive, as "label.Callback", in order.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> s_lines;
    return s_lines;
}

class EarlyProbe : public Component {
public:
    static constexpr int ExecutionOrder = -100;
    std::string label = "early";

protected:
    void ReadSettings(const SettingsReader& _settings) override {
        _settings.Read("label", label);
        Journal().push_back(label + ".ReadSettings");
    }
    void Awake() override { Journal().push_back(label + ".Awake"); }
};

class Turntable : public Component {
public:
    std::string label = "turntable";
    float speed = 30.0f;
    int laps = 1;
    bool clockwise = true;
    Vec3 axis{0.0f, 1.0f, 0.0f};
    Ptr<GameObject> target;
    Ptr<EarlyProbe> camera;
    std::vector<Ptr<Transform>> marks;
    std::string music; // an asset key
    bool targetAtAwake = false;

protected:
    void ReadSettings(const SettingsReader& _settings) override {
        _settings.Read("label", label);
        _settings.Read("speed", speed);
        _settings.Read("laps", laps);
        _settings.Read("clockwise", clockwise);
        _settings.Read("axis", axis);
        _settings.Read("target", target);
        _settings.Read("camera", camera);
        _settings.Read("marks", marks);
        _settings.Read("music", music);
        Journal().push_back(label + ".ReadSettings");
    }
    void Awake() override {
        targetAtAwake = static_cast<bool>(target);
        Journal().push_back(label + ".Awake");
    }
    void Start() override { Journal().push_back(label + ".Start"); }
};

// Reads scenes and templates from tests/fixtures/content, with the components above registered.
inline void UseFixtureContent() {
    Folder::Content().SetPath(std::string(BENTFOLD_FIXTURES_DIR) + "/content");
    ComponentRegistry::Register<Turntable>("Turntable");
    ComponentRegistry::Register<EarlyProbe>("EarlyProbe");
    Journal().clear();
}

// Runs frames until _operation is done (at most _frames); the progress before
// the first frame and after each.
inline std::vector<float> RunUntilDone(HeadlessRunner& _runner, const AsyncOperation& _operation, int _frames = 10) {
    std::vector<float> progress{_operation.progress()};
    for (int i = 0; i < _frames && !_operation.isDone(); ++i) {
        _runner.RunFrame();
        progress.push_back(_operation.progress());
    }
    return progress;
}

} // namespace FileTest
