/*
 * Checks that playback is kept by the clock and not by a sound device: sources here advance, loop,
 * pause and stop with nothing to mix them. A test changes a source between frames, runs a known
 * number of 0.1 s frames and compares the clip time with frames times pitch. The last test makes
 * opening a device fail and expects the same behaviour with no errors logged.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Time.h"

using namespace Platform;
using namespace AudioTest;

namespace {

// No sound device: a listener and a source with a 1 s clip, frames of 0.1 s.
class Silent : public testing::Test {
protected:
    // The body runs after the members are initialised, so source is ready here although it is
    // declared below.
    Silent() {
        GameObject::Create("camera").AddComponent<AudioListener>();
        source.playOnAwake = false;
        source.setClip(SineClip(440.0, 1.0f, 8000));
    }

    HeadlessRunner runner{0.1};
    AudioSource& source = GameObject::Create("engine").AddComponent<AudioSource>();
};

} // namespace

TEST_F(Silent, PlaybackTimeAdvancesWithTheClockTimesThePitch) {
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
    runner.RunFrames(3);
    EXPECT_NEAR(source.time(), 0.3f, 1e-5f);
    source.setPitch(2.0f);
    runner.RunFrames(2);
    // Three frames at pitch 1 give 0.3 s and two at pitch 2 add 0.4 s. The new pitch does not
    // rescale the time already played.
    EXPECT_NEAR(source.time(), 0.7f, 1e-5f);
    Time::setTimeScale(0.0f); // game time stops; sound does not
    runner.RunFrame();
    EXPECT_NEAR(source.time(), 0.9f, 1e-5f);
    // Another 0.2 s would lead to 1.1 s, past the end of the 1 s clip, so playback stops and the
    // time returns to 0.
    runner.RunFrame();
    EXPECT_FALSE(source.isPlaying()) << "played to its end";
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
}

TEST_F(Silent, ALoopWrapsItsTime) {
    source.setLoop(true);
    source.setPitch(1.5f);
    source.Play();
    runner.RunFrames(8); // 1.2 s of clip
    EXPECT_TRUE(source.isPlaying());
    // Eight frames of 0.15 s make 1.2 s, and the 0.2 s beyond the end carry over into the next
    // round.
    EXPECT_NEAR(source.time(), 0.2f, 1e-5f);
    source.setLoop(false); // plays the rest of this round, then stops
    runner.RunFrames(5);
    // 0.2 s plus five frames of 0.15 s. The next frame would reach 1.1 s and now ends playback
    // instead of wrapping.
    EXPECT_NEAR(source.time(), 0.95f, 1e-5f);
    runner.RunFrame();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(Silent, TheListenersPauseHoldsPlaybackTime) {
    source.Play();
    runner.RunFrames(2);
    AudioListener::setPaused(true);
    runner.RunFrames(4);
    EXPECT_NEAR(source.time(), 0.2f, 1e-5f);
    // A source held by the listener's pause still counts as playing, unlike a stopped one.
    EXPECT_TRUE(source.isPlaying());
    AudioListener::setPaused(false);
    runner.RunFrame();
    EXPECT_NEAR(source.time(), 0.3f, 1e-5f);
}

TEST_F(Silent, StopSeekAndReplay) {
    source.setTime(0.4f); // where the next play starts
    EXPECT_FLOAT_EQ(source.time(), 0.4f);
    source.Play();
    runner.RunFrame();
    EXPECT_NEAR(source.time(), 0.5f, 1e-5f);
    source.setTime(0.8f);
    runner.RunFrame();
    EXPECT_NEAR(source.time(), 0.9f, 1e-5f);
    // The restart goes to 0, not to the 0.4 s chosen earlier: that start point served only the
    // first play.
    source.Play(); // playing already: from the start
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
    runner.RunFrame();
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FLOAT_EQ(source.time(), 0.0f);
    source.setLoop(true);
    source.Play();
    runner.RunFrames(3);
    // The source loops, so the clip could not have ended by itself and the change must have
    // stopped it.
    source.setClip(SineClip(440.0, 0.5f, 8000)); // another clip stops it
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(Silent, EnablingPlaysOnAwakeAndDisablingStops) {
    source.playOnAwake = true;
    // Enabling has to be a real change for playOnAwake to act, so the source is switched off
    // first.
    source.setEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    source.setEnabled(true);
    EXPECT_TRUE(source.isPlaying());
    runner.RunFrame();
    source.gameObject().SetActive(false);
    EXPECT_FALSE(source.isPlaying());
    // Captures from here on, so the message can only come from the refused Play.
    LogCapture log;
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(log.Contains("disabled audio source")) << "refused while its object is inactive";
}

TEST(AudioDevices, OneThatFailsToOpenStopsNothing) {
    HeadlessRunner runner{0.1};
    LogCapture log;
    EXPECT_FALSE(AudioDevice::Open("no such sound device"));
    EXPECT_FALSE(AudioDevice::isOpen());
    EXPECT_TRUE(log.Contains("\"no such sound device\" did not open"));
    GameObject::Create("camera").AddComponent<AudioListener>();
    AudioSource& source = GameObject::Create("car").AddComponent<AudioSource>();
    source.spatialBlend = 1.0f;
    source.setClip(SineClip(440.0, 1.0f, 8000)); // played on awake only: already enabled
    source.Play();
    source.PlayOneShot(SineClip(880.0, 0.2f, 8000), 2.0f);
    AudioListener::setVolume(0.5f);
    runner.RunFrames(3);
    EXPECT_NEAR(source.time(), 0.3f, 1e-5f);
    // The failed opening is logged, but not as an error, and neither playing nor one-shots may add
    // one.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    std::vector<float> frames(64);
    // Without a device Render reports failure, which callers have to check before using the
    // buffer.
    EXPECT_FALSE(AudioDevice::Render(frames));
}
