#pragma once

#include <optional>
#include <string>

#include "platform/json/Json.h"

namespace Bentfold::Sdk {

// The ads and analytics settings, a built-in resource. No real key is kept in
// the repository: the analytics key is empty unless a build puts one in.
struct SdkConfig {
    static constexpr const char* ResourcePath = "SdkConfig";

    std::string analyticsApiKey;
    // Also start analytics inside the editor.
    bool analyticsInEditor = false;
    // Given to the ads mediation SDK; the app's package identifier by default.
    std::string adsAppId = "com.bentfold.game";
    bool testAds = false;
    // Shown by the consent flow when not empty.
    std::string privacyPolicyUrl;

    // The built-in resource; nothing when it is missing or unreadable.
    static std::optional<SdkConfig> Load();
};

BENTFOLD_JSON_RECORD(SdkConfig, analyticsApiKey, analyticsInEditor, adsAppId, testAds, privacyPolicyUrl)

} // namespace Bentfold::Sdk
