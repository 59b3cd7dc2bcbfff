#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetHandle.h"
#include "platform/assets/AssetSource.h"
#include "platform/assets/InstantiateOperation.h"
#include "platform/assets/ObjectTemplate.h"
#include "platform/json/Json.h"
#include "platform/scene/SceneLoad.h"

namespace Platform {

// The asset registry. An asset key names a file of the content folder by its
// path less the extension: "templates/Props/Ramp" is templates/Props/Ramp.json.
// What an asset of type T is made from its file: TextAsset takes the text as it
// stands, ObjectTemplate reads an object tree, and any other asset type is a
// data asset, a JSON record (BENTFOLD_JSON_RECORD) read leniently.
//
// While a key's asset is loaded, every load of that key and type gives that one
// asset object; once no handle holds it (and nothing else keeps it), the next
// load makes a new one, with a new identity. Loads run as platform routines:
// a load reads its file in the frame after it was asked for (progress 0.5) and
// makes the asset in the next; an asset already loaded is handed over in the
// frame after the request.
class Assets {
public:
    // A key that can name a file inside the content folder.
    static bool IsValidKey(std::string_view _key);

    template <class T>
    requires std::derived_from<T, Asset>
    static AssetHandle<T> LoadAsync(std::string _key) {
        return AssetHandle<T>(StartLoad(std::move(_key), typeid(T), &Make<T>));
    }

    // Loads the template of _key and instantiates it under _parent (a root of
    // the active scene for null) at the world pose given. The instance keeps
    // the template loaded until ReleaseInstance, or until it is destroyed
    // otherwise and UnloadUnusedAssets runs. Fails when the template does not
    // load or _parent is gone by then.
    static std::shared_ptr<InstantiateOperation> InstantiateAsync(std::string _key, Vec3 _position, Quat _rotation,
                                                                  GameObject* _parent = nullptr);
    // Destroys an instance that InstantiateAsync made (at the end of the frame)
    // and lets its template go; false, doing nothing, for any other object.
    static bool ReleaseInstance(GameObject& _instance);

    // Loads the scene of a key "scenes/<name>" through SceneManager; it is
    // unloaded with SceneManager::UnloadSceneAsync(load->scene()).
    static std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view _key,
                                                     LoadSceneMode _mode = LoadSceneMode::Single);

    // Lets go of every asset that nothing holds any more: built-in resources and
    // assets loaded by key whose handles are all released, once nothing else
    // keeps them, and the templates of instances destroyed without
    // ReleaseInstance. Done at once; the operation is for routines to wait on.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

private:
    friend class AssetLoad;
    friend class Resources;

    using Maker = std::shared_ptr<Asset> (*)(const AssetSource&);

    template <class T> static std::shared_ptr<Asset> Make(const AssetSource& _source) {
        if constexpr (requires {
                          { T::FromSource(_source) } -> std::convertible_to<std::shared_ptr<T>>;
                      }) {
            return T::FromSource(_source);
        } else {
            std::optional<T> record = Json::Read<T>(_source.text, _source.file);
            if (!record) return nullptr;
            return std::make_shared<T>(std::move(*record));
        }
    }

    static std::shared_ptr<AssetLoad> StartLoad(std::string _key, std::type_index _type, Maker _maker);
    // The asset of _key and _type, made now from its file when none is loaded;
    // none when there is no such file or it does not make an asset.
    static std::shared_ptr<Asset> LoadNow(const std::string& _key, std::type_index _type, Maker _maker);
    static void Release(AssetLoad& _load);
};

} // namespace Platform
