#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/Assets.h"

namespace Platform {

// Built-in resources: assets read at once by their path inside the content
// folder's "resources" less the extension ("SdkConfig", "UI/IconAtlas"), made
// as Assets makes them. A resource stays loaded, the same object for every
// Load, until UnloadUnusedAssets finds nothing holding it.
class Resources {
public:
    // None when there is no such resource, or its file does not make a T.
    template <class T>
    requires std::derived_from<T, Asset>
    static std::shared_ptr<T> Load(std::string_view _path) {
        return std::static_pointer_cast<T>(
            Assets::LoadNow("resources/" + std::string(_path), typeid(T), &Assets::Make<T>));
    }
};

} // namespace Platform
