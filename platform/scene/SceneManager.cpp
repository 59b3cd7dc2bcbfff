/*
 * Runs scene loads and unloads as coroutines chained into one queue. Each request swaps itself
 * into Last() and hands its predecessor to its routine, which waits for that one before it touches
 * any scene. The caller gets the shared operation at once and follows its outcome there.
 */
#include "platform/scene/SceneManager.h"

#include <filesystem>
#include <optional>

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneRuntime.h"
#include "platform/scene/Scenes.h"

namespace Platform {

Event<Scene, LoadSceneMode> SceneManager::sceneLoaded;

namespace {

// The operation asked for last: each one waits for it before it begins.
std::shared_ptr<AsyncOperation>& Last() {
    static std::shared_ptr<AsyncOperation> s_last;
    return s_last;
}

// The shared pointer is taken by value because the coroutine frame outlives the call. The
// predecessor is tested after the frame wait, so one that finished meanwhile costs no further
// wait.
Routine WaitForTurn(std::shared_ptr<AsyncOperation> _before) {
    co_await NextFrame{};
    if (_before && !_before->isDone()) co_await _before;
}

std::optional<ObjectTree> ReadScene(const std::string& _name) {
    std::string stem = "scenes/" + _name;
    std::optional<std::string> path = Folder::Content().Find(stem);
    if (!path) {
        Log::Error("[Scene] there is no scene \"" + _name + "\" in the content folder");
        return std::nullopt;
    }
    std::optional<std::string> text = Files::ReadText(*path);
    if (!text) return std::nullopt;
    // The second argument carries the extension of the file found: "a/b" found as a .json file
    // gives "scenes/a/b.json".
    return ObjectTree::ParseScene(*text, stem + std::filesystem::path(*path).extension().string());
}

Routine RunUnload(Scene _scene, std::shared_ptr<AsyncOperation> _unload, std::shared_ptr<AsyncOperation> _before) {
    AsyncOperation::FailUnlessDone guard{_unload};
    co_await WaitForTurn(std::move(_before));
    if (Scenes::UnloadScene(_scene)) {
        _unload->Complete();
    } else {
        Log::Error("[Scene] a scene that is not loaded cannot be unloaded");
        _unload->Fail();
    }
}

} // namespace

Routine SceneManager::RunLoad(std::shared_ptr<SceneLoad> _load, std::shared_ptr<AsyncOperation> _before) {
    AsyncOperation::FailUnlessDone guard{_load};
    co_await WaitForTurn(std::move(_before));
    std::optional<ObjectTree> tree = ReadScene(_load->name());
    if (!tree) {
        _load->Fail();
        co_return;
    }
    _load->SetProgress(0.5f);
    co_await NextFrame{};

    if (_load->mode() == LoadSceneMode::Single) {
        for (Scene loaded : Scenes::loadedScenes()) Scenes::UnloadScene(loaded);
    }
    // Only the last part of the path names the scene: "levels/town" becomes "town".
    Scene scene = Scenes::CreateScene(std::filesystem::path(_load->name()).filename().string());
    // CreateScene activates a scene only when none is active, so this is set explicitly, and
    // before Build, so that objects made in the active scene meanwhile land in the new one.
    if (_load->mode() == LoadSceneMode::Single) Scenes::SetActiveScene(scene);
    tree->Build(scene);
    _load->m_scene = scene;
    // Handlers run with the scene already stored in the load, but before the load is completed.
    sceneLoaded.Raise(scene, _load->mode());
    _load->Complete();
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(std::string _name, LoadSceneMode _mode) {
    auto load = std::make_shared<SceneLoad>(std::move(_name), _mode);
    std::shared_ptr<AsyncOperation> before = std::exchange(Last(), load);
    SceneRuntime::Get().StartPlatformRoutine(RunLoad(load, std::move(before)));
    return load;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene _scene) {
    auto unload = std::make_shared<AsyncOperation>();
    std::shared_ptr<AsyncOperation> before = std::exchange(Last(), unload);
    SceneRuntime::Get().StartPlatformRoutine(RunUnload(_scene, unload, std::move(before)));
    return unload;
}

} // namespace Platform
