#include "game/core/save/SaveIntegrity.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/files/Preferences.h"

namespace Bentfold {

std::string SaveIntegrity::s_key;
std::string SaveIntegrity::s_keyInstall;
Platform::Preferences* SaveIntegrity::s_preferences = nullptr;

namespace {

// The game part of the key. These values, the mask and the multiplier must
// never change: every save written so far is signed with them.
constexpr std::array<uint32_t, 24> GameTable = {34466, 53594, 35013, 54303, 16578, 41857, 4336,  5429,
                                                16303, 29280, 16334, 43623, 5970,  52984, 64678, 30112,
                                                33052, 3681,  60693, 47229, 54914, 43550, 33379, 38894};
constexpr uint8_t GameMask = 0x5A;
constexpr uint32_t GameMultiplier = 31;
constexpr size_t InstallBytes = 16;

std::string GamePart() {
    std::string part;
    part.reserve(GameTable.size() * 2);
    for (uint32_t i = 0; i < GameTable.size(); ++i) {
        part.push_back(char(uint8_t(GameTable[i] & 0xFF) ^ GameMask));
        part.push_back(char(uint8_t((i + GameTable[i] * GameMultiplier) & 0xFF)));
    }
    return part;
}

// The install part, or nothing when the stored text is not Base64 of at least one byte.
std::optional<std::vector<uint8_t>> DecodeInstall(const std::string& _text) {
    std::optional<std::vector<uint8_t>> bytes = Platform::Crypto::Base64Decode(_text);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

} // namespace

Platform::Preferences& SaveIntegrity::preferences() {
    return s_preferences ? *s_preferences : Platform::Preferences::Shared();
}

void SaveIntegrity::UsePreferences(Platform::Preferences* _store) {
    s_preferences = _store;
    s_key.clear();
    s_keyInstall.clear();
}

bool SaveIntegrity::hasInstallSecret() { return preferences().Has(InstallPref); }

std::string SaveIntegrity::Sign(std::string_view _json) {
    return Platform::Crypto::Base64Encode(Platform::Crypto::HmacSha256(Key(), _json));
}

bool SaveIntegrity::Verify(std::string_view _json, std::string_view _signature) {
    if (_signature.empty()) return false;
    return Platform::Crypto::Equal(Sign(_json), _signature);
}

const std::string& SaveIntegrity::Key() {
    Platform::Preferences& store = preferences();
    std::optional<std::vector<uint8_t>> install;
    if (store.Has(InstallPref)) {
        install = DecodeInstall(store.GetString(InstallPref));
        // A damaged value would make every signature fail for good, so the
        // progress could never be kept: start a new install part instead.
        if (!install)
            Platform::Log::Warning("[Save] The stored install part of the signing key is damaged: making a new one.");
    }
    if (!install) {
        install = Platform::Crypto::RandomBytes(InstallBytes);
        store.SetString(InstallPref, Platform::Crypto::Base64Encode(*install));
        store.Save();
    }
    const std::string stored = store.GetString(InstallPref);
    if (s_key.empty() || stored != s_keyInstall) {
        s_key = GamePart();
        s_key.append(install->begin(), install->end());
        s_keyInstall = stored;
    }
    return s_key;
}

} // namespace Bentfold
