/*
 * Checks how sounds are found by path in a content folder, both directly and through a settings
 * entry. The fixture writes a small folder to disk and points the shared content folder at it,
 * which has to happen before a sound is loaded. Loading hands out the same clip again while
 * someone holds it. Reading a setting tells a deliberate "no sound" from a failed entry by its
 * return value and by whether it replaces the caller's clip.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioResources.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"
#include "platform/scene/SettingsReader.h"

using namespace Platform;
using namespace AudioTest;

namespace {

// A content folder of this process with one sound, "Audio/Beep" (0.25 s), and a file that is no sound.
class AudioResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder,
        // which TearDown deletes.
        m_root = std::filesystem::path(testing::TempDir()) / ("audio_resources_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_root / "resources" / "Audio");
        // 2000 frames at 8000 Hz make 0.25 s. The tests ask for this sound without the
        // "resources/" prefix and the ".wav" ending.
        ASSERT_TRUE(Files::WriteBytes((m_root / "resources/Audio/Beep.wav").string(),
                                      WavBytes(SampleFormat::Signed16, 1, 8000, 2000, Sine(440.0))));
        ASSERT_TRUE(Files::WriteText((m_root / "resources/Audio/Words.txt").string(), "no sound at all"));
        Folder::Content().SetPath(m_root.string());
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::filesystem::path m_root;
};

} // namespace

TEST_F(AudioResourcesTest, ASoundDecodesOnceWhileItsClipIsHeld) {
    std::shared_ptr<AudioClip> clip = AudioResources::Load("Audio/Beep");
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length(), 0.25f);
    EXPECT_EQ(clip->name(), "Audio/Beep");
    // Shared pointers compare by address, so this demands the same clip object and not merely an
    // equal one.
    EXPECT_EQ(AudioResources::Load("Audio/Beep"), clip);
}

TEST_F(AudioResourcesTest, MissingBrokenAndEscapingPathsGiveNoClipAndAWarning) {
    // An empty path is a failure here, whereas AudioResources::Read accepts it as a wish for no
    // sound.
    for (const char* path : {"Audio/None", "Audio/Words", "../outside", ""}) {
        LogCapture log;
        EXPECT_EQ(AudioResources::Load(path), nullptr) << path;
        EXPECT_GE(log.Count(LogLevel::Warning), 1) << path;
    }
}

TEST_F(AudioResourcesTest, FilesNameSoundsByPathAndNoneByAnEmptyPathOrNull) {
    const SettingsReader::Json entry = SettingsReader::Json::parse(
        R"({"beep": "Audio/Beep", "empty": "", "none": null, "missing": "Audio/None", "number": 5})");
    const SettingsReader settings(entry, "templates/Car.json", "Car: VehicleAudio");
    const std::shared_ptr<AudioClip> kept = SineClip(220.0, 0.1f, 8000);

    std::shared_ptr<AudioClip> clip = kept;
    EXPECT_TRUE(AudioResources::Read(settings, "beep", clip));
    EXPECT_EQ(clip, AudioResources::Load("Audio/Beep"));
    for (const char* key : {"empty", "none"}) {
        // Starting from a real clip shows that the null afterwards was written by Read.
        clip = kept;
        EXPECT_TRUE(AudioResources::Read(settings, key, clip)) << key;
        EXPECT_EQ(clip, nullptr) << key;
    }
    clip = kept;
    // An absent key returns false and leaves the clip alone, so a default set beforehand survives.
    EXPECT_FALSE(AudioResources::Read(settings, "absent", clip));
    EXPECT_EQ(clip, kept);
    for (const char* key : {"missing", "number"}) {
        LogCapture log;
        clip = kept;
        EXPECT_FALSE(AudioResources::Read(settings, key, clip)) << key;
        EXPECT_EQ(clip, kept) << key;
        // The message has to name both the settings file and the key, so that the bad entry can be
        // found.
        EXPECT_TRUE(log.Contains("templates/Car.json")) << key;
        EXPECT_TRUE(log.Contains(std::string("\"") + key + "\"")) << key;
    }
}
