#pragma once

#include <string>
#include <vector>

#include "game/core/services/IAudioSettings.h"

namespace Bentfold {

// The audio settings kept in memory with a journal of changes: the stand-in
// until the platform audio layer implements IAudioSettings.
class RecordingAudioSettings final : public IAudioSettings {
public:
    void SetMasterVolume(float _volume) override;

    float masterVolume = 1.0f;
    // One line per change; points at ownJournal unless a test shares one.
    std::vector<std::string> ownJournal;
    std::vector<std::string>* journal = &ownJournal;
};

} // namespace Bentfold
