/*
 * Runs one scene load at a time as a routine on the host component. Load opens it and raises the
 * start events, LoadRoutine reports the loading itself, and CompleteLoading closes it. When the
 * caller asked to wait for the scene, the routine fills only the first 0.3 of the bar, and the
 * load stays open until CompleteLoading is called from outside.
 */
#include "game/core/services/SceneFlow.h"

#include "platform/assets/Assets.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneManager.h"

namespace Bentfold {

SceneFlow::SceneFlow(Platform::Component* _host) : m_host(_host) {}

void SceneFlow::Load(const std::string& _scene, bool _waitForScene) {
    if (m_loading) return;
    Platform::Component* host = m_host.get();
    if (!host) {
        Platform::Log::Error("[SceneFlow] no host to load \"" + _scene + "\" on");
        return;
    }
    m_loading = true;
    m_waitForScene = _waitForScene;
    loadingStarted.Raise();
    loadingProgress.Raise(0.0f);
    host->StartRoutine(LoadRoutine(_scene));
}

// The name is taken by value because the routine goes on over later frames, after the caller's
// string may be gone.
Platform::Routine SceneFlow::LoadRoutine(std::string _scene) {
    co_await Platform::NextFrame{};
    auto load = Platform::SceneManager::LoadSceneAsync(_scene, Platform::LoadSceneMode::Single);
    // At half progress a waiting load reports 0.15, any other 0.5.
    const float share = m_waitForScene ? 0.3f : 1.0f;
    while (!load->isDone()) {
        loadingProgress.Raise(load->progress() * share);
        co_await Platform::NextFrame{};
    }
    co_await Platform::Assets::UnloadUnusedAssets();
    if (load->failed()) {
        // Nothing would ever close the load: every later one would be ignored
        // and the game would stay on the loading screen for good.
        Platform::Log::Error("[SceneFlow] could not load the scene \"" + _scene + "\"");
        CompleteLoading();
        co_return;
    }
    if (!m_waitForScene) CompleteLoading();
}

void SceneFlow::ReportProgress(float _p) {
    const float p = !(_p > 0.0f) ? 0.0f : (_p > 1.0f ? 1.0f : _p); // NaN counts as 0
    // Continues where the routine's share ends: 0.5 gives 0.65.
    loadingProgress.Raise(0.3f + 0.7f * p);
}

void SceneFlow::CompleteLoading() {
    if (!m_loading) return;
    // Cleared before the events, so a finish handler can start the next load; the check above
    // makes a second call harmless.
    m_loading = false;
    loadingProgress.Raise(1.0f);
    loadingFinished.Raise();
}

} // namespace Bentfold
