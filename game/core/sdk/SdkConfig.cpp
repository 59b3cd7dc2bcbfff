/*
 * Reads the built-in resource as JSON into the settings; a missing resource gives nothing, before
 * any parsing.
 */
#include "game/core/sdk/SdkConfig.h"

#include "game/core/services/BuiltinResources.h"

namespace Bentfold::Sdk {

std::optional<SdkConfig> SdkConfig::Load() {
    std::optional<std::string> text = BuiltinResources::ReadText(ResourcePath);
    if (!text) return std::nullopt;
    return Platform::Json::Read<SdkConfig>(*text, ResourcePath);
}

} // namespace Bentfold::Sdk
