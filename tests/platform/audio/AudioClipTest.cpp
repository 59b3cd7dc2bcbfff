/*
 * Builds WAV files in memory from sine waves and checks what the clip decoder makes of them.
 * Well-formed bytes must come back as a clip with the same name, rate, channels and frame count,
 * whether passed directly or read from a temporary file. Input that holds no usable sound must
 * give a null clip and a log entry naming its source, caught by a LogCapture that has to exist
 * before the decoder runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"

using namespace Platform;
using namespace AudioTest;

namespace {

struct FormatCase {
    const char* name;
    SampleFormat format;
    int channels;
    int rate;
    int frames;
};

class WavFormats : public testing::TestWithParam<FormatCase> {};

} // namespace

TEST_P(WavFormats, DecodeToTheirLengthRateAndChannels) {
    const FormatCase& c = GetParam();
    auto clip = AudioClip::FromWav(WavBytes(c.format, c.channels, c.rate, c.frames, Sine(440.0)), c.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->samples(), c.frames);
    // Length counts frames, not single values: 11025 stereo frames at 22050 Hz last 0.5 s, though
    // they hold 22050 values.
    EXPECT_FLOAT_EQ(clip->length(), float(c.frames) / float(c.rate));
}

INSTANTIATE_TEST_SUITE_P(Clips, WavFormats,
                         testing::Values(FormatCase{"pcm8 stereo", SampleFormat::Unsigned8, 2, 22050, 11025},
                                         FormatCase{"pcm16 mono", SampleFormat::Signed16, 1, 48000, 24000},
                                         FormatCase{"pcm24 mono", SampleFormat::Signed24, 1, 44100, 4410},
                                         FormatCase{"float stereo", SampleFormat::Float32, 2, 8000, 800}));

TEST(WavFiles, LoadFromALocalFile) {
    const std::string path = (std::filesystem::path(testing::TempDir()) / "engine_idle.wav").string();
    auto bytes = WavBytes(SampleFormat::Signed16, 1, 44100, 22050, Sine(220.0));
    ASSERT_TRUE(Files::WriteBytes(path, bytes));
    auto clip = AudioClip::LoadWav(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    EXPECT_EQ(clip->name(), path);
    std::filesystem::remove(path);
}

TEST(WavFiles, UnreadableOrBrokenOnesGiveNoClipAndAWarning) {
    std::vector<std::uint8_t> good = WavBytes(SampleFormat::Signed16, 1, 8000, 800, Sine(440.0));
    // The RIFF header takes 12 bytes and the format chunk's own header 8, so 30 bytes leave only
    // 10 of the 16 format bytes.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + 30); // ends inside the format chunk
    std::vector<std::uint8_t> empty;
    std::string words = "this is no sound at all, just words";
    std::vector<std::uint8_t> text(words.begin(), words.end());
    // Zero frames give a complete header with an empty data chunk, which must be refused although
    // nothing is cut off.
    std::vector<std::uint8_t> silent = WavBytes(SampleFormat::Signed16, 1, 8000, 0, Sine(440.0));
    for (const auto* bytes : {&cut, &empty, &text, &silent}) {
        // A fresh capture for each input, so that exactly one warning means one from this input
        // and not a sum.
        LogCapture log;
        EXPECT_EQ(AudioClip::FromWav(*bytes, "broken"), nullptr);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains("\"broken\""));
    }
    LogCapture log;
    EXPECT_EQ(AudioClip::LoadWav((std::filesystem::path(testing::TempDir()) / "missing.wav").string()), nullptr);
    EXPECT_TRUE(log.Contains("missing.wav"));
}
