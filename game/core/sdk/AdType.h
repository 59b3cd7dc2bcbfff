/*
 * Gives the ads and analytics code one shared set of ad kinds, with a lower-case text for each in
 * reports.
 */
#pragma once

namespace Bentfold::Sdk {

enum class AdType { Banner, Interstitial, Rewarded };

// "banner", "interstitial" or "rewarded".
inline const char* AdTypeName(AdType _type) {
    switch (_type) {
    case AdType::Banner:
        return "banner";
    case AdType::Interstitial:
        return "interstitial";
    case AdType::Rewarded:
        return "rewarded";
    }
    return "unknown";
}

} // namespace Bentfold::Sdk
