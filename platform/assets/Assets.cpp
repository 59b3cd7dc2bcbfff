/*
 * Keeps the registry of loaded assets by key and type, and runs the loads, instances and sweeps
 * that depend on it. A load first looks for a living asset, then reads the content file and has a
 * maker build the asset. Asynchronous loads count as holders until released; when the last one
 * goes, the registry drops its own reference, and the asset lives on only if something else keeps
 * it. Instances store the handle of their template, so it stays loaded until ReleaseInstance or a
 * sweep lets it go.
 */
#include "platform/assets/Assets.h"

#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/scene/CallbackGuard.h"
#include "platform/scene/Routine.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneRuntime.h"

namespace Platform {

namespace {

// One key and type. The weak reference finds the asset for as long as anything
// keeps it; `resident` is the registry's own hold, kept while loads by key
// hold it and, for built-in resources, until the next sweep.
struct Entry {
    std::weak_ptr<Asset> asset;
    std::shared_ptr<Asset> resident;
    int holders = 0; // loads by key that hold the asset and are not released
};

using EntryKey = std::pair<std::string, std::type_index>;

// The type is part of the key, so one file loaded as two types has two entries. Map iterators stay
// valid while other entries come and go, which the sweep relies on.
std::map<EntryKey, Entry>& Entries() {
    static std::map<EntryKey, Entry> s_entries;
    return s_entries;
}

// The instances InstantiateAsync made, with the loads that keep their templates.
struct Instance {
    Ptr<GameObject> object;
    AssetHandle<ObjectTemplate> handle;
};

std::vector<Instance>& Instances() {
    static std::vector<Instance> s_instances;
    return s_instances;
}

// Gives a strong reference, so the asset cannot vanish while the caller works with it. An entry
// whose asset is gone counts as not loaded.
std::shared_ptr<Asset> Loaded(const std::string& _key, std::type_index _type) {
    auto it = Entries().find({_key, _type});
    return it == Entries().end() ? nullptr : it->second.asset.lock();
}

// Drops the registry's hold when no load holds the asset any more, and the
// entry once the asset is gone.
void LetGo(std::map<EntryKey, Entry>::iterator _it) {
    Entry& entry = _it->second;
    // The registry's reference has to go first, or the asset could not expire in the next check.
    // If something else still keeps the asset, the entry stays and later loads find the same
    // object. Erasing makes _it invalid, so callers must not use it afterwards.
    if (entry.holders == 0) entry.resident.reset();
    if (entry.asset.expired()) Entries().erase(_it);
}

std::optional<AssetSource> ReadSource(const std::string& _key) {
    std::optional<std::string> path = Folder::Content().Find(_key);
    if (!path) return std::nullopt;
    std::optional<std::string> text = Files::ReadText(*path);
    if (!text) return std::nullopt;
    // The file name is the key plus the extension found: "templates/Ramp" with a .json file gives
    // "templates/Ramp.json".
    return AssetSource{_key, _key + std::filesystem::path(*path).extension().string(), std::move(*text)};
}

std::shared_ptr<Asset> MakeResident(const AssetSource& _source, std::type_index _type,
                                    std::shared_ptr<Asset> (*_maker)(const AssetSource&)) {
    std::shared_ptr<Asset> asset = _maker(_source);
    if (!asset) {
        Log::Error("[Assets] " + _source.file + " does not make a " + TypeName(_type));
        return nullptr;
    }
    // The last part of the key, so "templates/Ramp" is named "Ramp".
    asset->name = std::filesystem::path(_source.key).filename().string();
    Entry& entry = Entries()[{_source.key, _type}];
    entry.asset = asset;
    entry.resident = asset;
    return asset;
}

} // namespace

void AssetLoad::Release() { Assets::Release(*this); }

bool Assets::IsValidKey(std::string_view _key) { return Folder::IsSafeStem(_key); }

// Returns the asset at once and counts no holder. The registry's reference then lasts until a
// sweep, or until the last counted load of the same asset is released. A key without a readable
// file gives null with no log entry.
std::shared_ptr<Asset> Assets::LoadNow(const std::string& _key, std::type_index _type, Maker _maker) {
    if (std::shared_ptr<Asset> asset = Loaded(_key, _type)) {
        Entries()[{_key, _type}].resident = asset;
        return asset;
    }
    std::optional<AssetSource> source = ReadSource(_key);
    if (!source) return nullptr;
    return MakeResident(*source, _type, _maker);
}

std::shared_ptr<AssetLoad> Assets::StartLoad(std::string _key, std::type_index _type, Maker _maker) {
    auto load = std::make_shared<AssetLoad>(std::move(_key), _type);
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would stay in the lambda object, which is gone before the routine resumes.
    auto run = [](std::shared_ptr<AssetLoad> _load, Maker _make) -> Routine {
        // Lives in the coroutine's frame, so it is destroyed with it even if the routine ends at a
        // co_await.
        AsyncOperation::FailUnlessDone guard{_load};
        co_await NextFrame{};
        const std::string& key = _load->key();
        std::shared_ptr<Asset> asset = Loaded(key, _load->type());
        if (!asset) {
            std::optional<AssetSource> source = ReadSource(key);
            if (!source) {
                Log::Error("[Assets] there is no asset with the key \"" + key + "\"");
                _load->Fail();
                co_return;
            }
            // Reading and making happen in separate frames, with progress at one half between
            // them.
            _load->SetProgress(0.5f);
            co_await NextFrame{};
            // Another load of the key may have made it meanwhile.
            asset = Loaded(key, _load->type());
            if (!asset) asset = MakeResident(*source, _load->type(), _make);
            if (!asset) {
                _load->Fail();
                co_return;
            }
        }
        // The entry is there for certain: the local reference keeps the asset alive, and no
        // co_await lies between finding or making it and this lookup.
        auto entry = Entries().find({key, _load->type()});
        // The handle may have been released while the load was running. Such a load takes no hold,
        // and the asset is let go unless others keep it.
        if (_load->released()) {
            LetGo(entry);
        } else {
            entry->second.resident = asset;
            // The count and m_holds change together, so Release gives back exactly the one hold
            // taken here.
            ++entry->second.holders;
            _load->m_holds = true;
            _load->m_asset = std::move(asset);
        }
        _load->Complete();
    };
    SceneRuntime::Get().StartPlatformRoutine(run(load, _maker));
    return load;
}

void Assets::Release(AssetLoad& _load) {
    if (_load.m_released) {
        Log::Error("[Assets] the handle of \"" + _load.key() + "\" is released already");
        return;
    }
    _load.m_released = true;
    // The load's own reference goes before LetGo, which could not erase the entry while it lasts.
    _load.m_asset.reset();
    // A load released before it finished, or one that failed, was never counted and has nothing to
    // give back.
    if (!std::exchange(_load.m_holds, false)) return;
    auto entry = Entries().find({_load.key(), _load.type()});
    if (entry == Entries().end()) return;
    // With two loads on one asset, the first release takes the count from 2 to 1 and the asset
    // stays; the second reaches 0 and drops the registry's reference.
    --entry->second.holders;
    LetGo(entry);
}

std::shared_ptr<InstantiateOperation> Assets::InstantiateAsync(std::string _key, Vec3 _position, Quat _rotation,
                                                               GameObject* _parent) {
    auto operation = std::make_shared<InstantiateOperation>();
    auto run = [](std::shared_ptr<InstantiateOperation> _operation, AssetHandle<ObjectTemplate> _handle,
                  Ptr<GameObject> _parent, bool _hasParent, Vec3 _position, Quat _rotation) -> Routine {
        AsyncOperation::FailUnlessDone guard{_operation};
        co_await _handle;
        if (_handle.status() != AssetStatus::Succeeded) {
            // A failed load is released as well, which ends the handle.
            _handle.Release();
            _operation->Fail();
            co_return;
        }
        // A Ptr to a destroyed parent looks the same as no parent, so the flag remembers that one
        // was asked for. Without it the instance would end up at the top level.
        if (_hasParent && !_parent) {
            Log::Error("[Assets] the parent meant for an instance of \"" + std::string(_handle.key()) + "\" is gone");
            _handle.Release();
            _operation->Fail();
            co_return;
        }
        GameObject& instance = _handle.result()->Instantiate(_position, _rotation, _parent.get());
        // The stored handle keeps the template loaded for as long as the instance is listed.
        Instances().push_back({Ptr<GameObject>(instance), _handle});
        // Set before Complete, so whoever waits for the operation finds the instance.
        _operation->m_instance = Ptr<GameObject>(instance);
        _operation->Complete();
    };
    SceneRuntime::Get().StartPlatformRoutine(run(operation, LoadAsync<ObjectTemplate>(std::move(_key)),
                                                 Ptr<GameObject>(_parent), _parent != nullptr, _position, _rotation));
    return operation;
}

bool Assets::ReleaseInstance(GameObject& _instance) {
    std::vector<Instance>& instances = Instances();
    for (auto it = instances.begin(); it != instances.end(); ++it) {
        if (it->object.get() != &_instance) continue;
        // Copied out first, because erasing destroys the list's own handle. The instance is then
        // destroyed before its template is released. An object that is not listed returns false
        // and is left alone.
        AssetHandle<ObjectTemplate> handle = it->handle;
        instances.erase(it);
        Object::Destroy(&_instance);
        handle.Release();
        return true;
    }
    return false;
}

std::shared_ptr<SceneLoad> Assets::LoadSceneAsync(std::string_view _key, LoadSceneMode _mode) {
    constexpr std::string_view Folder = "scenes/";
    if (!_key.starts_with(Folder) || !IsValidKey(_key)) {
        Log::Error("[Assets] \"" + std::string(_key) + "\" is not the key of a scene");
        // A bad key still gives a load, already failed, so callers can wait for it like any other.
        auto load = std::make_shared<SceneLoad>(std::string(_key), _mode);
        load->Fail();
        return load;
    }
    // The prefix is cut off: "scenes/Town" loads the scene "Town".
    return SceneManager::LoadSceneAsync(std::string(_key.substr(Folder.size())), _mode);
}

std::shared_ptr<AsyncOperation> Assets::UnloadUnusedAssets() {
    std::vector<Instance>& instances = Instances();
    // Instances destroyed by other means leave an empty Ptr here. Their handles are released
    // before the entries are swept, so their templates can go in the same pass. After an erase the
    // next element moves into place i, so i does not advance.
    for (std::size_t i = 0; i < instances.size();) {
        if (instances[i].object) {
            ++i;
            continue;
        }
        AssetHandle<ObjectTemplate> handle = instances[i].handle;
        instances.erase(instances.begin() + static_cast<std::ptrdiff_t>(i));
        handle.Release();
    }
    for (auto it = Entries().begin(); it != Entries().end();) {
        // Taken beforehand, since LetGo may erase the entry it points to.
        auto next = std::next(it);
        LetGo(it);
        it = next;
    }
    // The sweep is finished by now; the completed operation only gives callers something to wait
    // for.
    auto done = std::make_shared<AsyncOperation>();
    done->Complete();
    return done;
}

} // namespace Platform
