#pragma once

#include <memory>
#include <string_view>

namespace Platform {

class AudioClip;
class SettingsReader;

// Sounds shipped as built-in resources, named by their path inside the content folder's
// "resources" less the extension ("Audio/TurnSignal" is resources/Audio/TurnSignal.wav). A
// sound is decoded once and shared while anything holds its clip.
class AudioResources {
public:
    // None, with a warning, when there is no such resource or it does not decode.
    static std::shared_ptr<AudioClip> Load(std::string_view _path);
    // The clip under _key of a scene or template file, given by its resource path: an empty
    // path or null reads as none; a path that loads nothing is a warning and keeps _clip.
    static bool Read(const SettingsReader& _settings, std::string_view _key, std::shared_ptr<AudioClip>& _clip);
};

} // namespace Platform
