#pragma once

#include <memory>
#include <string_view>

#include "platform/assets/AssetLoad.h"
#include "platform/base/Log.h"

namespace Platform {

enum class AssetStatus {
    None,      // still loading, or the handle is not valid
    Succeeded, // the asset is there
    Failed,    // no asset with the key or type, or its file is damaged
};

// The handle of one asynchronous load by key (Assets::LoadAsync). Copies name
// the same load; a routine waits for it with co_await. The load holds its
// asset loaded until Release, which ends the handle (and its copies): the
// asset is unloaded when the last handle onto it goes.
template <class T> class AssetHandle {
public:
    AssetHandle() = default;

    // Made by a load and not released yet.
    bool IsValid() const { return m_load && !m_load->released(); }
    bool isDone() const { return IsValid() && m_load->isDone(); }
    // 0..1; 0 for a handle that is not valid.
    float progress() const { return IsValid() ? m_load->progress() : 0.0f; }
    AssetStatus status() const {
        if (!isDone()) return AssetStatus::None;
        return m_load->failed() ? AssetStatus::Failed : AssetStatus::Succeeded;
    }
    // Empty for a handle no load made.
    std::string_view key() const { return m_load ? std::string_view(m_load->key()) : std::string_view(); }
    // The asset once loaded, else none.
    std::shared_ptr<T> result() const { return IsValid() ? std::static_pointer_cast<T>(m_load->asset()) : nullptr; }
    // What co_await waits for.
    std::shared_ptr<AsyncOperation> operation() const { return m_load; }

    // Ends the load's hold on its asset; an error for a handle that is not valid.
    void Release() {
        if (m_load) {
            m_load->Release();
        } else {
            Log::Error("[Assets] a handle that no load made cannot be released");
        }
    }

private:
    friend class Assets;

    explicit AssetHandle(std::shared_ptr<AssetLoad> _load) : m_load(std::move(_load)) {}

    std::shared_ptr<AssetLoad> m_load;
};

} // namespace Platform
