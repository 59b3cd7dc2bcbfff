#pragma once

#include "platform/assets/AssetHandle.h"
#include "platform/assets/ObjectTemplate.h"
#include "platform/scene/Component.h"

namespace Bentfold::Gameplay {

// Keeps the template a car was made from loaded exactly as long as the car exists:
// it holds the load handle and releases it when its object is destroyed.
class AssetInstance : public Platform::Component {
public:
    void Hold(Platform::AssetHandle<Platform::ObjectTemplate> _handle) { m_handle = std::move(_handle); }
    const Platform::AssetHandle<Platform::ObjectTemplate>& handle() const { return m_handle; }

protected:
    void OnDestroy() override;

private:
    Platform::AssetHandle<Platform::ObjectTemplate> m_handle;
};

} // namespace Bentfold::Gameplay
