#pragma once

#include <span>
#include <string>

namespace Platform {

// The sound output: one OpenAL Soft device and context for the program. Without one, or when
// none opens, the game runs silent: sources keep their playback time and nothing fails.
class AudioDevice {
public:
    // Opens the named output device, the system's default for an empty name; false, with a
    // warning, when it does not open.
    static bool Open(const std::string& _name = {});
    // Opens OpenAL Soft's loopback device, which mixes stereo float frames at _frequency only
    // when Render asks (tests, and recording without a sound card).
    static bool OpenLoopback(int _frequency = 48000);
    // Mixes the next _frames.size() / 2 stereo frames (left, right) into _frames; loopback only.
    static bool Render(std::span<float> _frames);
    // Sources keep their state and sound again when a device opens.
    static void Close();

    static bool isOpen();
    // Changes whenever a device opens or closes; OpenAL names made under another are void.
    static int generation();
};

} // namespace Platform
