/*
 * Plays sources through a loopback device and measures the samples it mixes. Each call to Frame
 * runs one scene frame and then renders the same length of sound, appending it to the left and
 * right recordings, so positions in a recording correspond to frame times. Tests start sounds from
 * inside a frame, run some more frames, and then compare levels, lengths or single samples from
 * the recordings. The device has to be open whenever Frame is called, because rendering is
 * asserted there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Quat.h"
#include "platform/scene/FrameLoop.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"

using namespace Platform;
using namespace AudioTest;

namespace {

constexpr int Rate = 48000;
constexpr double FrameTime = 0.02;
// 48000 samples a second times 0.02 s. The three constants have to change together, or sound and
// scene drift apart.
constexpr int FrameSamples = 960; // one frame of sound

// OpenAL's loopback device mixing into memory, frame by frame with the scene: a listener at the
// origin looking along +z and a 2-D source.
class Loopback : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AudioDevice::OpenLoopback(Rate));
        // Leaves the start of playback to the tests, which need to know the exact frame.
        source.playOnAwake = false;
    }
    void TearDown() override {
        AudioDevice::Close();
        // Volume and pause are static and outlive the fixture's listener, so they are put back for
        // the next test.
        AudioListener::setVolume(1.0f);
        AudioListener::setPaused(false);
    }

    // Runs one frame, with _action early in it, and mixes the sound that plays during it. The
    // mixed sound follows the frame's clock, so what changes it happens inside frames.
    void Frame(std::function<void()> _action = {}) {
        if (_action) {
            // The listener needs its own token to remove itself, but Add returns that only after
            // the lambda exists. Both therefore share a token that is filled in afterwards.
            auto token = std::make_shared<Event<>::Token>();
            *token = FrameLoop::input.Add([_action, token] {
                _action();
                // Without this the action would run again in each later frame.
                FrameLoop::input.Remove(*token);
            });
        }
        runner.RunFrame();
        // Two interleaved channels: sample i of the left is at 2 * i and of the right at 2 * i +
        // 1, so a frame fills 1920 floats.
        std::vector<float> mixed(2 * FrameSamples);
        ASSERT_TRUE(AudioDevice::Render(mixed));
        for (int i = 0; i < FrameSamples; ++i) {
            left.push_back(mixed[2 * i]);
            right.push_back(mixed[2 * i + 1]);
        }
    }
    void Frames(int _count) {
        for (int i = 0; i < _count; ++i) Frame();
    }
    // The left channel of the last _count frames.
    std::span<const float> Last(int _count) const {
        // At least _count frames must have been recorded since left was last cleared, or the
        // unsigned offset wraps. The span points into left and is invalid once another Frame makes
        // it grow.
        return std::span<const float>(left).subspan(left.size() - std::size_t(_count) * FrameSamples);
    }

    HeadlessRunner runner{FrameTime};
    // Members are built in the order declared, so the camera has to come before the listener that
    // is added to it.
    GameObject& camera = GameObject::Create("camera");
    AudioListener& listener = camera.AddComponent<AudioListener>();
    AudioSource& source = GameObject::Create("car").AddComponent<AudioSource>();
    // Some tests clear only left, after which equal indices no longer mean equal times. Compare
    // the two channels by counting back from their ends.
    Samples left, right;
};

class Pitches : public Loopback, public testing::WithParamInterface<float> {};

} // namespace

TEST_P(Pitches, ScaleTheLengthAndTheFrequencyOfAClip) {
    const float pitch = GetParam();
    source.setClip(SineClip(997.0, 0.5f));
    source.setPitch(pitch);
    Frame([this] { source.Play(); });
    Frames(39); // 0.8 s in all
    EXPECT_FALSE(source.isPlaying());

    // The sine starts at zero and passes the floor one sample later, so a start in the first frame
    // shows up as index 1.
    Span heard = Audible(left);
    EXPECT_LE(heard.begin, 2u) << "starts in the frame it was played in";
    // At pitch 2 the 0.5 s clip lasts 0.25 s and its 997 Hz become 1994 Hz.
    EXPECT_NEAR(double(heard.end - heard.begin) / Rate, 0.5 / pitch, 0.002);
    std::span<const float> tone = std::span<const float>(left).subspan(heard.begin, heard.end - heard.begin);
    EXPECT_NEAR(Frequency(tone, Rate), 997.0 * pitch, 997.0 * pitch * 0.005);
    EXPECT_NEAR(Rms(tone), Rms(std::span<const float>(right).subspan(heard.begin, heard.end - heard.begin)), 1e-4f)
        << "a 2-D source sits in the middle";
}

INSTANTIATE_TEST_SUITE_P(Clips, Pitches, testing::Values(1.0f, 2.0f));

TEST_F(Loopback, TheListenersPauseSilencesAndResumesWhereItWas) {
    // A tone that swells, so that every moment of the clip sounds different.
    source.setClip(AudioClip::FromWav(
        WavBytes(SampleFormat::Signed16, 1, Rate, Rate, [](double _t) { return float(_t) * Sine(997.0, 1.0f)(_t); }),
        "swell"));
    Frame([this] { source.Play(); });
    Frames(9);
    // Ten uninterrupted frames, copied because left is cleared and reused for the paused run.
    const Samples reference(left.begin(), left.end());
    Frame([this] { source.Stop(); });
    left.clear();

    Frame([this] { source.Play(); });
    Frames(3);
    float pausedAt = 0.0f;
    Frame([&] {
        AudioListener::setPaused(true);
        pausedAt = source.time();
    });
    // The clip started in the first of these frames and four have passed since, so it stands at
    // 0.08 s.
    EXPECT_NEAR(pausedAt, 4 * FrameTime, 1e-5);
    Frames(4);
    // Five frames: the one that set the pause and the four after it.
    EXPECT_LT(Peak(Last(5)), 1e-6f) << "silent while paused";
    EXPECT_FLOAT_EQ(source.time(), pausedAt);
    EXPECT_TRUE(source.isPlaying());
    Frame([] { AudioListener::setPaused(false); });
    Frames(5);
    EXPECT_NEAR(source.time(), 9 * FrameTime, 1e-5) << "ten frames heard; the last one starts now";

    // Fifteen frames were recorded: four before the pause, five silent and six after it. Leaving
    // out the silent ones gives ten to hold against the reference.
    Samples spliced(left.begin(), left.begin() + 4 * FrameSamples);
    spliced.insert(spliced.end(), left.end() - 6 * FrameSamples, left.end());
    ASSERT_EQ(spliced.size(), reference.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < spliced.size(); ++i) worst = std::fmax(worst, std::fabs(spliced[i] - reference[i]));
    // Near 0.2 s the swell has an amplitude of about 0.2 and one sample advances the tone by 0.13
    // radians, so in the clip a slip of a single sample already differs by up to 0.026.
    EXPECT_LT(worst, 0.01f) << "the sound after the pause goes on from the sample it stopped at";
}

TEST_F(Loopback, VolumeMuteAndTheMasterVolumeScaleTheSound) {
    source.setClip(SineClip(997.0, 1.0f));
    source.setLoop(true);
    Frame([this] { source.Play(); });
    Frames(2);
    const float full = Rms(Last(2));
    ASSERT_GT(full, 0.1f);
    source.volume = 0.5f;
    // Three frames run but two are measured, which keeps the frame where the level changes out of
    // the result.
    Frames(3);
    EXPECT_NEAR(Rms(Last(2)) / full, 0.5f, 0.01f);
    AudioListener::setVolume(0.5f);
    Frames(3);
    // Source and master volume multiply: 0.5 * 0.5.
    EXPECT_NEAR(Rms(Last(2)) / full, 0.25f, 0.01f);
    source.mute = true;
    const float before = source.time();
    Frames(3);
    EXPECT_LT(Peak(Last(2)), 1e-6f);
    EXPECT_NEAR(source.time(), before + 3 * FrameTime, 1e-5) << "a muted source plays on";
}

TEST_F(Loopback, AOneShotPlaysItsClipOnceOverTheSource) {
    auto click = SineClip(997.0, 0.1f);
    source.setClip(click);
    Frame([this] { source.Play(); });
    Frames(9);
    // The click lasts 0.1 s, which is 4800 samples or five frames, so this covers just the sound
    // and no silence after it.
    const float played = Rms(std::span<const float>(left).subspan(0, 4800));
    left.clear();
    Frame([&] {
        source.PlayOneShot(click, 2.0f);
        source.PlayOneShot(click, 1.0f); // at once: both sound together
    });
    EXPECT_FALSE(source.isPlaying()) << "one-shots are not the source's clip";
    Frames(9);
    Span heard = Audible(left);
    EXPECT_NEAR(double(heard.end - heard.begin) / Rate, 0.1, 0.002);
    // Two copies of one clip started together add up sample by sample, so volumes 2 and 1 give
    // three times the level. A start even slightly apart would lower the sum.
    EXPECT_NEAR(Rms(std::span<const float>(left).subspan(heard.begin, 4800)) / played, 3.0f, 0.03f);

    left.clear();
    Frame([&] { source.PlayOneShot(click, 1.0f); });
    Frame([this] { source.Stop(); }); // stops one-shots too
    // The click would last five frames, so silence in this third one is due to Stop and not to its
    // natural end.
    Frame();
    EXPECT_LT(Peak(Last(1)), 1e-6f);
}

namespace {

// expectedGain is relative to the level measured before the source is placed. It follows 1 -
// spatialBlend + spatialBlend * g, where g is minDistance / distance, with the distance held
// between minDistance and maxDistance. At 30 with a blend of 0.5 that is 0.5 + 0.5 * 3 / 30 =
// 0.55, and 600 counts as 300, giving 0.01.
struct DistanceCase {
    float distance;
    float spatialBlend;
    float expectedGain;
};

class Distances : public Loopback, public testing::WithParamInterface<DistanceCase> {};

} // namespace

TEST_P(Distances, FollowTheLogarithmicRollOff) {
    const DistanceCase& c = GetParam();
    source.setClip(SineClip(997.0, 1.0f));
    source.setLoop(true);
    Frame([this] { source.Play(); });
    Frames(2);
    const float near = Rms(Last(2));
    // Ahead of the listener, which is turned and moved, so that only the distance tells.
    camera.transform().SetPositionAndRotation({10.0f, 0.0f, 0.0f}, Quat::Euler({0.0f, 90.0f, 0.0f}));
    source.transform().setPosition({10.0f + c.distance, 0.0f, 0.0f});
    source.spatialBlend = c.spatialBlend;
    source.minDistance = 3.0f;
    source.maxDistance = 300.0f;
    Frames(3);
    // The fixed part of the tolerance matters for the faintest case, where one percent of 0.01
    // alone would be very tight.
    EXPECT_NEAR(Rms(Last(2)) / near, c.expectedGain, 0.01f * c.expectedGain + 1e-4f);
    EXPECT_NEAR(Rms(Last(2)), Rms(std::span<const float>(right).subspan(right.size() - 2 * FrameSamples)), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Sources, Distances,
                         testing::Values(DistanceCase{1.0f, 1.0f, 1.0f}, DistanceCase{3.0f, 1.0f, 1.0f},
                                         DistanceCase{6.0f, 1.0f, 0.5f}, DistanceCase{30.0f, 1.0f, 0.1f},
                                         DistanceCase{600.0f, 1.0f, 0.01f}, DistanceCase{30.0f, 0.5f, 0.55f},
                                         DistanceCase{30.0f, 0.0f, 1.0f}));

TEST_F(Loopback, PlacedSourcesSoundFromTheirSide) {
    source.setClip(SineClip(997.0, 1.0f));
    source.setLoop(true);
    source.spatialBlend = 1.0f;
    // The source stays 5 away, inside the minimum distance, so no roll-off mixes with the
    // difference between the sides.
    source.minDistance = 10.0f;
    source.transform().setPosition({5.0f, 0.0f, 0.0f}); // to the listener's right
    Frame([this] { source.Play(); });
    Frames(2);
    // Makes a new span on each call, since right grows with every frame and may move in memory.
    auto lastRight = [this] { return std::span<const float>(right).subspan(right.size() - 2 * FrameSamples); };
    EXPECT_GT(Rms(lastRight()), 2.0f * Rms(Last(2)));
    camera.transform().setRotation(Quat::Euler({0.0f, 180.0f, 0.0f})); // turned round: now on the left
    Frames(3);
    EXPECT_GT(Rms(Last(2)), 2.0f * Rms(lastRight()));
    // Facing +x, with the source ahead of where the listener first looked: on its left.
    camera.transform().setRotation(Quat::Euler({0.0f, 90.0f, 0.0f}));
    source.transform().setPosition({0.0f, 0.0f, 5.0f});
    Frames(3);
    EXPECT_GT(Rms(Last(2)), 2.0f * Rms(lastRight()));
    source.spatialBlend = 0.0f; // 2-D: in the middle again
    Frames(3);
    EXPECT_NEAR(Rms(Last(2)), Rms(lastRight()), 1e-4f);
}

TEST_F(Loopback, ADeviceOpenedLaterMakesPlayingSourcesHeard) {
    source.setClip(SineClip(997.0, 1.0f));
    source.setLoop(true);
    Frame([this] { source.Play(); });
    Frame();
    AudioDevice::Close();
    // Uses the runner directly, because Frame would fail on rendering without a device.
    runner.RunFrames(5); // silent, and time goes on
    EXPECT_NEAR(source.time(), 6 * FrameTime, 1e-5);
    ASSERT_TRUE(AudioDevice::OpenLoopback(Rate));
    left.clear();
    Frames(2);
    // Play was not called again, so the sound comes from the source that kept running while the
    // device was closed.
    EXPECT_GT(Rms(Last(1)), 0.1f);
}
