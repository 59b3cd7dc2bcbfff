/*
 * Finds sound resources by path and shares their decoded clips. Load first looks in a map of weak
 * pointers, then reads the file as a TextAsset and has AudioClip decode its bytes. Read does the
 * same for a path in a settings entry. The map keeps no clip alive; its callers do.
 */
#include "platform/audio/AudioResources.h"

#include <map>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/assets/Resources.h"
#include "platform/assets/TextAsset.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Log.h"
#include "platform/scene/SettingsReader.h"

namespace Platform {

namespace {

// Decoded clips by resource path; an entry whose clip nobody holds is decoded again.
std::map<std::string, std::weak_ptr<AudioClip>, std::less<>>& Decoded() {
    static std::map<std::string, std::weak_ptr<AudioClip>, std::less<>> s_decoded;
    return s_decoded;
}

} // namespace

std::shared_ptr<AudioClip> AudioResources::Load(std::string_view _path) {
    auto& decoded = Decoded();
    if (auto found = decoded.find(_path); found != decoded.end())
        if (std::shared_ptr<AudioClip> clip = found->second.lock()) return clip;
    const std::string path(_path);
    // The key is checked before loading, so a path that cannot name a content file ends in the
    // same warning as a missing one.
    std::shared_ptr<TextAsset> file =
        Assets::IsValidKey("resources/" + path) ? Resources::Load<TextAsset>(path) : nullptr;
    if (!file) {
        Log::Warning("[Audio] there is no sound resource \"" + path + "\"");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip = AudioClip::FromWav(file->bytes(), path);
    // Only a success is stored, so a sound that failed to decode is tried again on the next Load.
    if (clip) decoded[path] = clip;
    return clip;
}

// True means _clip was set, be it to a clip or to none; false means it was left as it was.
bool AudioResources::Read(const SettingsReader& _settings, std::string_view _key, std::shared_ptr<AudioClip>& _clip) {
    if (!_settings.Has(_key)) return false;
    if (_settings.entry().find(_key)->is_null()) {
        _clip = nullptr;
        return true;
    }
    std::string path;
    if (!_settings.Read(_key, path)) return false;
    if (path.empty()) {
        _clip = nullptr;
        return true;
    }
    std::shared_ptr<AudioClip> clip = Load(path);
    if (!clip) {
        _settings.Warn(_key, "names no sound that loads (\"" + path + "\")");
        return false;
    }
    // Replaced only after the load succeeded, so a bad path cannot cost the caller the clip it
    // had.
    _clip = std::move(clip);
    return true;
}

} // namespace Platform
