#include "game/core/services/EngineSettings.h"

#include "game/core/services/RecordingAudioSettings.h"
#include "game/core/services/RecordingGraphicsSettings.h"

namespace Bentfold {

IGraphicsSettings* EngineSettings::s_graphics = nullptr;
IAudioSettings* EngineSettings::s_audio = nullptr;
unsigned EngineSettings::s_generation = 0;

IGraphicsSettings& EngineSettings::graphics() {
    static RecordingGraphicsSettings s_standIn;
    return s_graphics ? *s_graphics : s_standIn;
}

IAudioSettings& EngineSettings::audio() {
    static RecordingAudioSettings s_standIn;
    return s_audio ? *s_audio : s_standIn;
}

void EngineSettings::Use(IGraphicsSettings* _graphics, IAudioSettings* _audio) {
    s_graphics = _graphics;
    s_audio = _audio;
    // Goes up even when the same pointers are passed again, which makes GraphicsTweaks drop its
    // remembered values and hooks.
    ++s_generation;
}

} // namespace Bentfold
