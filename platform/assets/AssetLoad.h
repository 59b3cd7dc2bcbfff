#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "platform/assets/Asset.h"
#include "platform/scene/AsyncOperation.h"

namespace Platform {

// One load of an asset by key, shared by the copies of its AssetHandle.
class AssetLoad final : public AsyncOperation {
public:
    AssetLoad(std::string _key, std::type_index _type) : m_key(std::move(_key)), m_type(_type) {}

    const std::string& key() const { return m_key; }
    std::type_index type() const { return m_type; }
    // The asset once loaded; none while loading, after a failure and once released.
    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    bool released() const { return m_released; }

private:
    friend class Assets;
    template <class T> friend class AssetHandle;

    // Ends the load's hold on its asset (defined with the registry).
    void Release();

    std::string m_key;
    std::type_index m_type;
    std::shared_ptr<Asset> m_asset;
    bool m_released = false;
    bool m_holds = false; // counts as a holder of its registry entry
};

} // namespace Platform
