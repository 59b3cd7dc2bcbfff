#pragma once

#include <string>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ptr.h"
#include "platform/scene/Routine.h"

namespace Bentfold {

// Loads the two top-level scenes one at a time, on a host component that
// survives scene loads, and reports start, progress and end for the loading
// screen. A "Gameplay" load stays open until the session completes it.
class SceneFlow {
public:
    static constexpr const char* TypeName = "SceneFlow";
    static constexpr const char* Garage = "Garage";
    static constexpr const char* Gameplay = "Gameplay";

    explicit SceneFlow(Platform::Component* _host);

    // Ignored while a load is under way.
    void Load(const std::string& _scene, bool _waitForScene);
    void LoadGarage() { Load(Garage, false); }
    void LoadGameplay() { Load(Gameplay, true); }
    // The session's share of an open load: 0.3 + 0.7 x clamp(p, 0, 1).
    void ReportProgress(float _p);
    void CompleteLoading();

    bool loading() const { return m_loading; }

    Platform::Event<> loadingStarted;
    Platform::Event<float> loadingProgress;
    Platform::Event<> loadingFinished;

private:
    Platform::Routine LoadRoutine(std::string _scene);

    Platform::Ptr<Platform::Component> m_host;
    bool m_waitForScene = false;
    bool m_loading = false;
};

} // namespace Bentfold
