/*
 * Turns a floating-point signal into 16-bit samples, then lays those out in memory as the bytes of
 * a WAV file.
 */
#include "tools/sounds/generator/WavFile.h"

#include <cmath>

namespace BentfoldSounds {

std::vector<std::int16_t> WavFile::Quantize(const Signal& _signal) {
    std::vector<std::int16_t> pcm;
    pcm.reserve(_signal.size());
    for (double sample : _signal) {
        const double scaled = std::fmax(-32767.0, std::fmin(32767.0, sample * 32767.0));
        // Rounding the magnitude keeps both signs symmetric: -2.5 becomes -3, where floor(x + 0.5)
        // would give -2.
        pcm.push_back(std::int16_t(scaled < 0.0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5)));
    }
    return pcm;
}

std::vector<std::uint8_t> WavFile::Encode(const std::vector<std::int16_t>& _pcm, int _rate) {
    std::vector<std::uint8_t> out;
    out.reserve(44 + 2 * _pcm.size());
    auto put = [&out](std::uint32_t _value, int _bytes) {
        // Lowest byte first, as RIFF needs: 0x1234 in two bytes goes out as 34 12.
        for (int i = 0; i < _bytes; ++i) out.push_back(std::uint8_t(_value >> (8 * i)));
    };
    auto tag = [&out](const char* _tag) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(_tag[i]));
    };
    const std::uint32_t dataBytes = std::uint32_t(2 * _pcm.size());
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    put(36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(std::uint32_t(_rate), 4);
    put(std::uint32_t(_rate * 2), 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataBytes, 4);
    for (std::int16_t sample : _pcm) put(std::uint32_t(std::uint16_t(sample)), 2);
    return out;
}

} // namespace BentfoldSounds
