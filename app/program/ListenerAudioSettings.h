#pragma once

#include "game/core/services/IAudioSettings.h"

// The settings service's audio interface over the platform's listener.
class ListenerAudioSettings final : public Bentfold::IAudioSettings {
public:
    void SetMasterVolume(float _volume) override;
};
