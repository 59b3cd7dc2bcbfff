/*
 * Keeps the latest volume as given, without clamping, and adds a journal line even when the value
 * is unchanged.
 */
#include "game/core/services/RecordingAudioSettings.h"

#include "platform/base/TextFormat.h"

namespace Bentfold {

void RecordingAudioSettings::SetMasterVolume(float _volume) {
    masterVolume = _volume;
    journal->push_back(Platform::TextFormat::Format("volume {0}", _volume));
}

} // namespace Bentfold
