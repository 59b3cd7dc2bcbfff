/*
 * Fills the filter's mesh slot from the resource path in its settings; a missing or empty path
 * leaves the slot as it was, and a failed load only warns.
 */
#include "platform/render/MeshFilter.h"

#include <string>

#include "platform/assets/Resources.h"
#include "platform/render/MeshAsset.h"
#include "platform/scene/SettingsReader.h"

namespace Platform {

void MeshFilter::ReadSettings(const SettingsReader& _settings) {
    std::string path;
    if (!_settings.Read("m_mesh", path) || path.empty()) return;
    if (std::shared_ptr<MeshAsset> asset = Resources::Load<MeshAsset>(path)) {
        setSharedMesh(asset->mesh());
    } else {
        _settings.Warn("m_mesh", "names no mesh \"" + path + "\"");
    }
}

} // namespace Platform
