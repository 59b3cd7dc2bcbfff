#pragma once

#include <cstdint>
#include <string>

#include "platform/json/Json.h"

namespace Bentfold {

// The player's settings.
struct SettingsSave {
    static constexpr float MinFov = 45.0f;
    static constexpr float MaxFov = 70.0f;
    static constexpr float MinSteeringSensitivity = 0.5f;
    static constexpr float MaxSteeringSensitivity = 2.0f;

    // QualityTier; negative = detect from the device.
    int32_t quality = 1;
    // Listener volume 0..1.
    float masterVolume = 1.0f;
    float musicVolume = 0.6f;
    float effectsVolume = 1.0f;
    // ControlScheme.
    int32_t controls = 0;
    // Steering speed factor of the button controls, 0.5..2.
    float steeringSensitivity = 1.0f;
    // "English" or "Russian"; empty = follow the system language.
    std::string language;
    bool skidMarks = true;
    bool engineDamage = true;
    bool vibration = true;
    bool showFps = false;
    // Frames per second; 0 or less = uncapped.
    int32_t frameRate = 60;
    bool shadows = false;
    // Used clamped to 0.5..1.
    float renderScale = 0.75f;
    bool bloom = false;
    bool grass = false;
    // Degrees, used within MinFov..MaxFov.
    float fov = 62.0f;
};

BENTFOLD_JSON_RECORD(SettingsSave, quality, masterVolume, musicVolume, effectsVolume, controls, steeringSensitivity,
                     language, skidMarks, engineDamage, vibration, showFps, frameRate, shadows, renderScale, bloom,
                     grass, fov)

} // namespace Bentfold
