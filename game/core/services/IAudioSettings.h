#pragma once

namespace Bentfold {

// What the game changes of the audio engine as a whole. The platform audio
// layer implements it; until it exists a recording stand-in does.
class IAudioSettings {
public:
    virtual ~IAudioSettings() = default;
    // The listener's volume, 0..1.
    virtual void SetMasterVolume(float _volume) = 0;
};

} // namespace Bentfold
