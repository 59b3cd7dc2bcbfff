#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"

namespace ScenePlatformTest {

// Every callback a probe receives, as "label.Callback", in the order received.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> s_lines;
    return s_lines;
}

// The journal's lines for one callback, as labels.
inline std::vector<std::string> Calls(std::string_view _callback) {
    std::vector<std::string> labels;
    for (const std::string& line : Journal()) {
        std::size_t dot = line.rfind('.');
        if (line.compare(dot + 1, std::string::npos, _callback) == 0) labels.push_back(line.substr(0, dot));
    }
    return labels;
}

// The journal without the per-frame and per-step callbacks.
inline std::vector<std::string> LifecycleLines() {
    std::vector<std::string> lines;
    for (const std::string& line : Journal()) {
        std::string_view callback = std::string_view(line).substr(line.rfind('.') + 1);
        if (callback != "Update" && callback != "LateUpdate" && callback != "FixedUpdate" &&
            callback != "OnAfterRigidStep")
            lines.push_back(line);
    }
    return lines;
}

// A component that writes each callback it receives to the journal and then
// runs the action set for that callback, if any.
class Probe : public Platform::Component {
public:
    explicit Probe(std::string _label, std::map<std::string, std::function<void()>> _actions = {})
        : label(std::move(_label)), actions(std::move(_actions)) {}

    std::string label;
    std::map<std::string, std::function<void()>> actions;

protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void OnAfterRigidStep() override { Record("OnAfterRigidStep"); }
    void OnApplicationPause(bool _paused) override { Record(_paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Record("Quit"); }
    void OnDestroy() override { Record("OnDestroy"); }

    void Record(const std::string& _callback) {
        Journal().push_back(label + "." + _callback);
        auto action = actions.find(_callback);
        if (action != actions.end() && action->second) action->second();
    }
};

template <int Order> class OrderedProbe : public Probe {
public:
    static constexpr int ExecutionOrder = Order;
    using Probe::Probe;
};

using Lines = std::vector<std::string>;

} // namespace ScenePlatformTest
