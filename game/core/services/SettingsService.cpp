/*
 * Turns the saved settings into engine state. values() gives a reference into the save data, so a
 * caller edits the settings in place and then calls Commit, which marks the save dirty and applies
 * everything. Apply pushes quality, graphics tweaks, frame rate, volume and language in turn, and
 * raises changed last, when listeners can read a finished state.
 */
#include "game/core/services/SettingsService.h"

#include <algorithm>

#include "game/core/localization/Loc.h"
#include "game/core/save/SaveService.h"
#include "game/core/services/EngineSettings.h"
#include "game/core/services/GraphicsTweaks.h"
#include "game/core/services/IAudioSettings.h"
#include "game/core/services/IGraphicsSettings.h"

namespace Bentfold {

const std::vector<int32_t> SettingsService::FrameRates = {30, 60, 120, 0};

SettingsService::SettingsService(SaveService& _save) : m_save(_save) {}

SettingsSave& SettingsService::values() { return m_save.data().settings; }

QualityTier SettingsService::quality() {
    const int32_t stored = values().quality;
    // A negative number means the player has made no choice, so the device decides each time; a
    // stored 7 is clamped to High.
    const int32_t tier = stored < 0 ? int32_t(DetectQuality()) : stored;
    return QualityTier(std::clamp(tier, int32_t(QualityTier::Low), int32_t(QualityTier::High)));
}

QualityTier SettingsService::DetectQuality() { return DetectQuality(DeviceFacts::Current()); }

QualityTier SettingsService::DetectQuality(const DeviceFacts& _device) {
    if (!_device.mobile) return QualityTier::High;
    // Much memory does not make up for few processors: 8000 MB gives High with 8, Medium with 6
    // and Low with 4. Below 7000 MB the best is Medium, which needs 3500 MB and 6 processors.
    if (_device.memoryMegabytes >= 7000) {
        if (_device.processors >= 8) return QualityTier::High;
        return _device.processors >= 6 ? QualityTier::Medium : QualityTier::Low;
    }
    return _device.memoryMegabytes < 3500 || _device.processors < 6 ? QualityTier::Low : QualityTier::Medium;
}

void SettingsService::Apply() {
    IGraphicsSettings& graphics = EngineSettings::graphics();
    const SettingsSave& settings = values();

    // With only two levels, High (2) becomes 1. The inner max keeps the upper bound at 0 when
    // there are no levels, as std::clamp must not get bounds in reverse order.
    const int level = std::clamp(int(quality()), 0, std::max(0, graphics.qualityLevelCount() - 1));
    // The level goes first because it can change which pipeline is active, and GraphicsTweaks
    // writes to the active one. An unchanged level is skipped to spare the expensive changes.
    if (graphics.qualityLevelCount() > 0 && level != graphics.qualityLevel()) graphics.SetQualityLevel(level, true);
    GraphicsTweaks::Apply(settings.shadows, settings.renderScale, settings.bloom);
    GraphicsTweaks::SetGrass(settings.grass);
    graphics.SetTargetFrameRate(TargetFrameRate(settings.frameRate));
    EngineSettings::audio().SetMasterVolume(settings.masterVolume);

    // A name the panel never writes (an edited file) follows the device, as an empty one does.
    Language language;
    if (settings.language.empty() || !ParseLanguage(settings.language, language)) language = Loc::SystemLanguage();
    Loc::SetLanguage(language);
    changed.Raise();
}

void SettingsService::Commit() {
    m_save.MarkDirty();
    Apply();
}

} // namespace Bentfold
