/*
 * Makes test sounds and measures mixed ones. A wave given as a function of time is sampled into
 * the bytes of a WAV file, which goes through the normal clip decoder, so the tests need no sound
 * files of their own. For the way back, plain functions reduce one channel of samples to a level,
 * a peak, an audible stretch or a frequency that can be compared with expected numbers. No state
 * is kept between calls.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/base/Scalar.h"

namespace AudioTest {

enum class SampleFormat { Unsigned8, Signed16, Signed24, Float32 };

// A WAV file in memory: every channel carries _wave(seconds), -1..1.
inline std::vector<std::uint8_t> WavBytes(SampleFormat _format, int _channels, int _rate, int _frames,
                                          const std::function<float(double)>& _wave) {
    const int bytesPerSample = _format == SampleFormat::Unsigned8  ? 1
                               : _format == SampleFormat::Signed16 ? 2
                               : _format == SampleFormat::Signed24 ? 3
                                                                   : 4;
    std::vector<std::uint8_t> out;
    // Writes the lowest byte first, as WAV requires, and drops the bytes above _bytes: 0x0102 in
    // two bytes becomes 02 01.
    auto put = [&out](std::uint32_t _value, int _bytes) {
        for (int i = 0; i < _bytes; ++i) out.push_back(std::uint8_t(_value >> (8 * i)));
    };
    // Byte by byte: GCC 12 at -O2 misreads a ranged insert here as an overflow.
    auto text = [&out](const char* _tag) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(_tag[i]));
    };
    const std::uint32_t dataBytes = std::uint32_t(_frames * _channels * bytesPerSample);
    text("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the data.
    put(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    put(16, 4);
    // The WAV format tag: 3 stands for floating point, 1 for integer PCM.
    put(_format == SampleFormat::Float32 ? 3 : 1, 2);
    put(std::uint32_t(_channels), 2);
    put(std::uint32_t(_rate), 4);
    put(std::uint32_t(_rate * _channels * bytesPerSample), 4);
    put(std::uint32_t(_channels * bytesPerSample), 2);
    put(std::uint32_t(bytesPerSample * 8), 2);
    text("data");
    put(dataBytes, 4);
    for (int frame = 0; frame < _frames; ++frame) {
        // Clamped before scaling, so that a wave beyond full scale cannot wrap round in the
        // integer formats.
        const float value = std::fmax(-1.0f, std::fmin(1.0f, _wave(double(frame) / _rate)));
        for (int channel = 0; channel < _channels; ++channel) {
            switch (_format) {
            case SampleFormat::Unsigned8:
                // 8-bit WAV samples are unsigned around 128: -1 becomes 1, 0 becomes 128 and 1
                // becomes 255.
                put(std::uint32_t(std::lround(value * 127.0f) + 128), 1);
                break;
            case SampleFormat::Signed16:
                // The cast keeps the two's complement bits, of which put writes the low ones: -1
                // becomes -32767, stored as 01 80.
                put(std::uint32_t(std::int32_t(std::lround(value * 32767.0f))), 2);
                break;
            case SampleFormat::Signed24:
                put(std::uint32_t(std::int32_t(std::lround(value * 8388607.0f))), 3);
                break;
            case SampleFormat::Float32: {
                std::uint32_t bits;
                std::memcpy(&bits, &value, 4);
                put(bits, 4);
                break;
            }
            }
        }
    }
    return out;
}

inline std::function<float(double)> Sine(double _hertz, float _amplitude = 0.5f) {
    return [=](double _t) { return _amplitude * float(std::sin(2.0 * double(Platform::Pi) * _hertz * _t)); };
}

inline std::shared_ptr<Platform::AudioClip> SineClip(double _hertz, float _seconds, int _rate = 48000) {
    return Platform::AudioClip::FromWav(
        WavBytes(SampleFormat::Signed16, 1, _rate, int(std::lround(_seconds * float(_rate))), Sine(_hertz)), "sine");
}

// One channel of mixed sound.
using Samples = std::vector<float>;

// Sums in double, so that long stretches keep their precision. A sine of amplitude 0.5 gives about
// 0.354, an empty span 0.
inline float Rms(std::span<const float> _samples) {
    double sum = 0.0;
    for (float sample : _samples) sum += double(sample) * sample;
    return _samples.empty() ? 0.0f : float(std::sqrt(sum / double(_samples.size())));
}

inline float Peak(std::span<const float> _samples) {
    float peak = 0.0f;
    for (float sample : _samples) peak = std::fmax(peak, std::fabs(sample));
    return peak;
}

// Where sound is heard: the first and one past the last sample above the floor.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Quiet samples inside the sound, such as zero crossings, do not end it: 0, 0.5, 0, 0.2, 0 gives
// begin 1 and end 4. With nothing above the floor both stay 0.
inline Span Audible(std::span<const float> _samples, float _floor = 1e-3f) {
    Span span;
    bool found = false;
    for (std::size_t i = 0; i < _samples.size(); ++i) {
        if (std::fabs(_samples[i]) <= _floor) continue;
        if (!found) span.begin = i;
        found = true;
        span.end = i + 1;
    }
    return span;
}

// Frequency from the upward zero crossings between the first and the last one.
inline double Frequency(std::span<const float> _samples, int _rate) {
    std::vector<std::size_t> crossings;
    for (std::size_t i = 1; i < _samples.size(); ++i) {
        // Strict on one side only, so a sample of exactly zero on the way up counts once.
        if (_samples[i - 1] < 0.0f && _samples[i] >= 0.0f) crossings.push_back(i);
    }
    if (crossings.size() < 2) return 0.0;
    // Crossings at 48, 96 and 144 span two periods in 96 samples, which at 48000 Hz is 1000 Hz.
    return double(crossings.size() - 1) * _rate / double(crossings.back() - crossings.front());
}

} // namespace AudioTest
