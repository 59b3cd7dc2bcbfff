#pragma once

#include <cstdint>
#include <vector>

#include "game/core/save/SettingsSave.h"
#include "game/core/services/DeviceFacts.h"
#include "game/core/services/QualityTier.h"
#include "platform/base/Event.h"

namespace Bentfold {

class SaveService;

// The player's settings from the save, and what of them is engine-wide:
// quality level, shadows, render scale, bloom, grass, frame-rate target,
// master volume and language.
class SettingsService {
public:
    static constexpr const char* TypeName = "SettingsService";
    // The frame-rate target of an uncapped frame rate.
    static constexpr int32_t Uncapped = 3000;
    // The choices the settings panel offers; 0 = uncapped.
    static const std::vector<int32_t> FrameRates;

    explicit SettingsService(SaveService& _save);

    // The settings section of the current save.
    SettingsSave& values();
    // The stored tier, or the detected one when the stored value is negative; 0..2.
    QualityTier quality();
    static QualityTier DetectQuality();
    static QualityTier DetectQuality(const DeviceFacts& _device);
    static int32_t TargetFrameRate(int32_t _setting) { return _setting <= 0 ? Uncapped : _setting; }

    // Applies every engine-wide setting, then raises changed.
    void Apply();
    // Marks the save dirty, then applies.
    void Commit();

    Platform::Event<> changed;

private:
    SaveService& m_save;
};

} // namespace Bentfold
