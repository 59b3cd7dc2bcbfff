#pragma once

namespace Bentfold {

class IGraphicsSettings;
class IAudioSettings;

// Where the engine-wide settings go: the renderer's and the audio engine's
// settings interfaces. Recording stand-ins serve until the platform's exist.
class EngineSettings {
public:
    static IGraphicsSettings& graphics();
    static IAudioSettings& audio();
    // Null puts the stand-in back. What is given must outlive its use.
    static void Use(IGraphicsSettings* _graphics, IAudioSettings* _audio);
    // Counts the calls to Use, so that what was remembered of one renderer is not taken for another's.
    static unsigned generation() { return s_generation; }

private:
    static unsigned s_generation;
    static IGraphicsSettings* s_graphics;
    static IAudioSettings* s_audio;
};

} // namespace Bentfold
