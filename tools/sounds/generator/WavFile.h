#pragma once

#include <cstdint>
#include <vector>

#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// 16-bit PCM mono WAV files.
struct WavFile {
    // Rounded half away from zero and held within -32767..32767, so a full-scale signal never wraps.
    static std::vector<std::int16_t> Quantize(const Signal& _signal);
    // A RIFF file with a 16-byte "fmt " chunk and one "data" chunk.
    static std::vector<std::uint8_t> Encode(const std::vector<std::int16_t>& _pcm, int _rate);
};

} // namespace BentfoldSounds
