#pragma once

#include <string>
#include <string_view>

namespace Platform {
class Preferences;
}

namespace Bentfold {

// Signs the save text and checks its signature. The 64-byte key is a game part
// built from a table compiled in, followed by a random per-install part kept in
// the preference store; it is assembled on first use and never stored whole.
class SaveIntegrity {
public:
    static constexpr std::string_view Marker = "\n#";
    static constexpr const char* InstallPref = "save.install";

    // Whether the preference "save.install" exists.
    static bool hasInstallSecret();
    // The Base64 HMAC-SHA256 of _json under the signing key.
    static std::string Sign(std::string_view _json);
    // False for a missing or empty signature; else whether Sign(_json) equals it.
    static bool Verify(std::string_view _json, std::string_view _signature);

    // The preference store the save uses: the app's shared one unless another
    // was given. Giving one forgets the assembled key.
    static Platform::Preferences& preferences();
    static void UsePreferences(Platform::Preferences* _store);

private:
    static const std::string& Key();

    static std::string s_key;
    // The stored install text s_key was built from.
    static std::string s_keyInstall;
    static Platform::Preferences* s_preferences;
};

} // namespace Bentfold
