/*
 * Checks how a car sounds, from the engine pitch formula to the clips heard on events. The pitch
 * is first tested as a pure function over a table of cases, then on cars put together by a
 * fixture, where the audio sources are inspected directly. Where it matters which clip sounds and
 * how loud, the fixture opens a loopback device, mixes one block of sound per game frame and
 * measures frequency and loudness. Such a test must open the loopback before it listens, and build
 * the car before it touches the audio or damage pointers. The last test creates the audio from a
 * JSON template instead of calling Setup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "../../platform/audio/AudioTestSupport.h"
#include "VehicleRig.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/audio/VehicleAudio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/files/Folder.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"

namespace VehicleTest {

using Bentfold::Vehicles::ImpactLevel;
using Bentfold::Vehicles::VehicleAudio;
using Platform::AudioClip;
using Platform::AudioSource;

namespace {

constexpr int Rate = 48000;
// Follows from Rate: 48000 * 0.02 = 960. Changing the rate or the frame time alone would let the
// mixed sound drift from game time.
constexpr int FrameSamples = 960; // one 0.02 s frame of sound

// The default 0.1 s is 4800 samples, shorter than the 7680 that Listen records, so a one-shot ends
// inside its window and does not spill into the next measurement.
std::shared_ptr<AudioClip> Tone(double _hertz, float _seconds = 0.1f) {
    return AudioTest::SineClip(_hertz, _seconds, Rate);
}

} // namespace

// On the move the expected pitch is speed / table[gear] / 1.3 + rpm / target, held within 0.35..2.
// Below 2 km/h it is twice the throttle within the same limits, and with the engine off it is 0,
// below the lower limit.
TEST(VehicleAudioPitch, FollowsSpeedGearAndRpmWithinItsClamps) {
    const std::vector<float> table{20.0f, 40.0f, 60.0f, 80.0f, 100.0f};
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        bool running;
        float throttle, kmh;
        int gear;
        float rpm, target;
        std::vector<float> table;
        float pitch;
    };
    // Worked example, 80 km/h in second: 80 / 40 / 1.3 = 1.538 plus 6000 / 15000 = 0.4 gives
    // 1.938. Gears count from 0, so second is index 1 and reads 40. With the entry and the target
    // both raised to 1, 2.08 / 1 / 1.3 = 1.6 plus 0.2 / 1 gives 1.8.
    const Case cases[] = {
        {"engine off", false, 1.0f, 80.0f, 1, 6000.0f, 15000.0f, table, 0.0f},
        {"standing, full throttle", true, 1.0f, 0.0f, 0, 800.0f, 15000.0f, table, 2.0f},
        {"standing, half throttle", true, 0.5f, 0.0f, 0, 800.0f, 15000.0f, table, 1.0f},
        {"standing, throttle 0.1", true, 0.1f, 0.0f, 0, 800.0f, 15000.0f, table, 0.35f},
        {"standing, reverse throttle", true, -1.0f, 0.0f, 0, 800.0f, 15000.0f, table, 0.35f},
        {"rolling at 1.9 km/h counts as standing", true, 0.6f, 1.9f, 3, 9000.0f, 15000.0f, table, 1.2f},
        {"2 km/h in first, no rpm", true, 0.6f, 2.0f, 0, 0.0f, 15000.0f, table, 0.35f},
        {"26 km/h in first", true, 0.5f, 26.0f, 0, 3000.0f, 15000.0f, table, 1.2f},
        {"80 km/h in second", true, 1.0f, 80.0f, 1, 6000.0f, 15000.0f, table, 1.9384615f},
        {"80 km/h in third", true, 1.0f, 80.0f, 2, 6000.0f, 15000.0f, table, 1.4256410f},
        {"104 km/h in top gear", true, 1.0f, 104.0f, 4, 7500.0f, 15000.0f, table, 1.3f},
        {"a gear beyond the table takes its last entry", true, 1.0f, 104.0f, 7, 7500.0f, 15000.0f, table, 1.3f},
        {"a gear below the table takes its first entry", true, 1.0f, 13.0f, -1, 3000.0f, 15000.0f, table, 0.7f},
        {"an empty table counts 60 km/h a gear", true, 1.0f, 78.0f, 2, 0.0f, 15000.0f, {}, 1.0f},
        {"entries and targets below 1 count as 1", true, 1.0f, 2.08f, 0, 0.2f, 0.0f, {0.25f}, 1.8f},
        {"fast in first is held at 2", true, 1.0f, 120.0f, 0, 7000.0f, 15000.0f, table, 2.0f},
        {"infinite revs are held at 2", true, 1.0f, 50.0f, 2, inf, 15000.0f, table, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VehicleAudio::EnginePitch(c.running, c.throttle, c.kmh, c.gear, c.rpm, c.target, c.table), c.pitch,
                    1e-6f)
            << c.what;
}

class VehicleAudioTest : public VehicleRig {
protected:
    VehicleAudioTest() { Weightless(); }
    // Only a test that did open the loopback closes the device; the flag is set after the opening
    // has succeeded.
    ~VehicleAudioTest() override {
        if (m_loopback) Platform::AudioDevice::Close();
    }

    // A controlled car whose audio and damage are added, and `_setup` run on the audio,
    // before the car wakes.
    template <class F> void Build(F _setup, Options _options = {}) {
        m_car = MakeCar(
            [&](VehicleController& _controller) {
                _controller.controlled = true;
                m_damage = &_controller.gameObject().AddComponent<VehicleDamage>();
                // The pointers are taken inside the callback, so m_audio and m_damage stay null
                // until Build has run.
                m_audio = &_controller.gameObject().AddComponent<VehicleAudio>();
                _setup(*m_audio);
            },
            _options);
    }

    void OpenLoopback() {
        // A failed ASSERT leaves only this helper, not the test that called it; m_loopback then
        // stays false and the destructor has nothing to close.
        ASSERT_TRUE(Platform::AudioDevice::OpenLoopback(Rate));
        m_loopback = true;
    }
    // Runs a frame and mixes its sound.
    void Frame() {
        Steps(1);
        // Two interleaved channels, so the buffer holds twice the samples of a frame.
        std::vector<float> mixed(2 * FrameSamples);
        ASSERT_TRUE(Platform::AudioDevice::Render(mixed));
        // Keeps the even entries, the left channel, and appends them so that successive frames
        // form one continuous signal.
        for (int i = 0; i < FrameSamples; ++i) m_left.push_back(mixed[2 * i]);
    }

    // Stays all zero when nothing was audible, which is what the silent cases compare against.
    struct Heard {
        double hertz = 0.0;
        float rms = 0.0f;
    };
    // What sounds in the eight frames after _action.
    Heard Listen(const std::function<void()>& _action) {
        // Sound left from an earlier measurement would otherwise count towards this one.
        m_left.clear();
        _action();
        for (int i = 0; i < 8; ++i) Frame();
        const AudioTest::Span span = AudioTest::Audible(m_left);
        if (span.end <= span.begin) return {};
        // The silence around the sound is cut off first: a 0.1 s tone in a 0.16 s window would
        // otherwise measure too quiet, by an amount that depends on its length.
        const std::span<const float> sound = std::span<const float>(m_left).subspan(span.begin, span.end - span.begin);
        return {AudioTest::Frequency(sound, Rate), AudioTest::Rms(sound)};
    }

    Car m_car;
    VehicleDamage* m_damage = nullptr;
    VehicleAudio* m_audio = nullptr;
    bool m_loopback = false;
    // Left channel recorded so far: Frame appends to it, Listen clears it and then measures it.
    AudioTest::Samples m_left;
};

TEST_F(VehicleAudioTest, TheEngineLoopPlaysAtThePitchOfTheCarsSpeedAndStopsWithTheEngine) {
    const auto loop = Tone(110.0, 1.0f);
    Build(
        [&](VehicleAudio& _audio) {
            // Without an effects or impact source given, the audio must provide the effects source
            // itself and let the crashes share it, as checked below.
            _audio.Setup(nullptr, nullptr, nullptr, loop, nullptr, nullptr, nullptr, nullptr, {}, nullptr, nullptr,
                         nullptr, nullptr);
        },
        {.lifted = true});
    AudioSource* engine = m_audio->engineSource();
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(engine, m_audio->effectsSource()) << "the engine and the effects get a source each";
    EXPECT_EQ(m_audio->impactSource(), m_audio->effectsSource());
    EXPECT_EQ(&engine->gameObject(), &m_car.frame->gameObject());
    EXPECT_EQ(engine->clip(), loop);
    EXPECT_TRUE(engine->loop());
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(m_car.controller->startDelay, 1.0f) << "no start clip";

    // On the lift the car stands, so the pitch is twice the throttle, within 0.35..2.
    Steps(1);
    EXPECT_EQ(engine->pitch(), 0.35f);
    m_car.controller->input.throttle = 1.0f;
    bool between = false;
    // The count ends the loop even if the throttle never reaches 1; the check for pitch 2 after it
    // then fails instead of the test hanging.
    for (int i = 0; i < 200 && m_car.controller->throttle() < 1.0f; ++i) {
        Steps(1);
        // From 2 km/h on the speed formula would apply and the expectation below would no longer
        // hold.
        ASSERT_LT(m_car.controller->speedKmh(), 2.0f);
        const float expected = std::clamp(2.0f * m_car.controller->throttle(), 0.35f, 2.0f);
        EXPECT_FLOAT_EQ(engine->pitch(), expected) << i;
        // Notes that at least one frame lay strictly between the limits, a throttle between 0.175
        // and 1. Without it, a pitch that only jumped from 0.35 to 2 could pass.
        between = between || (expected > 0.35f && expected < 2.0f);
    }
    EXPECT_TRUE(between);
    EXPECT_EQ(engine->pitch(), 2.0f);

    m_car.controller->StopEngine();
    Steps(1);
    EXPECT_EQ(engine->pitch(), 0.0f) << "no engine sound while it does not run";
    // The stopped engine is silenced by its pitch alone; the source itself is not stopped.
    EXPECT_TRUE(engine->isPlaying());
}

TEST_F(VehicleAudioTest, RollingTheCarPitchesTheLoopBySpeedPerGear) {
    Build([&](VehicleAudio& _audio) {
        _audio.Setup(nullptr, nullptr, nullptr, Tone(110.0, 1.0f), nullptr, nullptr, nullptr, nullptr, {30.0f, 60.0f},
                     nullptr, nullptr, nullptr, nullptr);
    });
    Steps(1);
    // Coasting at 36 km/h with still wheels: first gear, no revs.
    Push(m_car, {0.0f, 0.0f, 10.0f});
    Steps(1);
    // These three checks secure the premises of the expected pitch: entry 0 of the table, no share
    // from the revs, and a speed near the 10 m/s of the push.
    ASSERT_EQ(m_car.controller->gear(), 0);
    ASSERT_EQ(m_car.controller->engineRpm(), 0.0f);
    ASSERT_NEAR(m_car.controller->speedKmh(), 36.0f, 1.0f);
    // Uses the actual speed, since the car may have slowed a little. At exactly 36 km/h it would
    // be 36 / 30 / 1.3 = 0.923, well inside the limits, so no clamp hides a wrong divisor.
    EXPECT_FLOAT_EQ(m_audio->engineSource()->pitch(), m_car.controller->speedKmh() / 30.0f / 1.3f);
}

TEST_F(VehicleAudioTest, TheStartClipSetsTheStartDelayAndNewEngineClipsPlayOn) {
    const auto loop = Tone(110.0, 1.0f), start = Tone(200.0, 0.4f), stop = Tone(300.0, 0.3f);
    Build([&](VehicleAudio& _audio) {
        // The empty gear list leaves the default table in place rather than clearing it.
        _audio.Setup(nullptr, nullptr, nullptr, loop, start, stop, nullptr, nullptr, {}, nullptr, nullptr, nullptr,
                     nullptr);
    });
    EXPECT_FLOAT_EQ(m_car.controller->startDelay, 0.4f);
    EXPECT_EQ(m_audio->gearPitch(), (std::vector<float>{20.0f, 40.0f, 60.0f, 80.0f, 100.0f})) << "kept";

    // A tuned engine brings its own loop; the clips it lacks stay.
    const auto tuned = Tone(90.0, 1.0f);
    m_audio->SetEngineClips(tuned, nullptr, nullptr);
    EXPECT_EQ(m_audio->engineSource()->clip(), tuned);
    EXPECT_TRUE(m_audio->engineSource()->isPlaying());
    EXPECT_EQ(m_audio->startClip(), start);
    EXPECT_EQ(m_audio->stopClip(), stop);
    Steps(5);
    // No frame runs between this reading and the comparison below, so a loop that was restarted
    // would show as a time of 0.
    const float time = m_audio->engineSource()->time();
    EXPECT_GT(time, 0.0f);
    const auto longStart = Tone(200.0, 0.7f);
    // Null keeps the current loop, while the new start clip changes the start delay at once.
    m_audio->SetEngineClips(nullptr, longStart, nullptr);
    EXPECT_FLOAT_EQ(m_car.controller->startDelay, 0.7f);
    EXPECT_EQ(m_audio->engineSource()->clip(), tuned);
    EXPECT_FLOAT_EQ(m_audio->engineSource()->time(), time) << "the same loop plays on";

    // The engine start waits for the start clip.
    m_car.controller->StopEngine();
    m_car.controller->StartEngine();
    // 34 frames are 0.68 s, just short of the 0.7 s clip; three more make 0.74 s, just past it.
    Steps(34);
    EXPECT_FALSE(m_car.controller->engineRunning());
    Steps(3);
    EXPECT_TRUE(m_car.controller->engineRunning());
}

TEST_F(VehicleAudioTest, EngineEventsPlayOnTheEffectsSourceAndCrashesOnTheImpactSource) {
    OpenLoopback();
    // Each clip has its own frequency, so the measured one tells which clip played. The closest
    // two are 100 Hz apart, far more than the 1% tolerance, 16 Hz at most.
    const auto start = Tone(400.0), stop = Tone(600.0), shift = Tone(800.0), weak = Tone(1000.0), medium = Tone(1200.0),
               strong = Tone(1400.0), lights = Tone(1600.0), probe = Tone(700.0);
    Platform::GameObject& crashes = Platform::GameObject::Create("Crashes");
    AudioSource& impact = crashes.AddComponent<AudioSource>();
    impact.playOnAwake = false;
    // Half volume sets this source apart from the effects source: a crash played on the wrong one
    // would come out twice as loud as expected.
    impact.volume = 0.5f;
    AudioSource* effects = nullptr;
    Build([&](VehicleAudio& _audio) {
        effects = &_audio.gameObject().AddComponent<AudioSource>();
        effects->playOnAwake = false;
        _audio.Setup(nullptr, effects, &impact, nullptr, start, stop, shift, nullptr, {}, weak, medium, strong, lights);
    });
    ASSERT_EQ(m_audio->effectsSource(), effects);
    ASSERT_EQ(m_audio->impactSource(), &impact);
    Steps(1);

    // The reference for every gain below; loudness is compared as a ratio, so the level of the
    // test tone itself does not matter.
    const Heard plain = Listen([&] { effects->PlayOneShot(probe); });
    ASSERT_GT(plain.rms, 0.05f);
    struct Case {
        const char* what;
        std::function<void()> raise;
        double hertz;
        float gain; // against a one-shot at full volume on the effects source
    };
    // The events are raised directly, without driving or crashing the car. Broken shares the stop
    // clip, and Started and Light have no sound. Crashes are played at full scale, so their 0.5
    // comes from the volume of the impact source.
    const Case cases[] = {
        {"Starting", [&] { m_car.controller->engineEvent.Raise(EngineEvent::Starting); }, 400.0, 1.5f},
        {"Stopped", [&] { m_car.controller->engineEvent.Raise(EngineEvent::Stopped); }, 600.0, 1.5f},
        {"Broken", [&] { m_car.controller->engineEvent.Raise(EngineEvent::Broken); }, 600.0, 1.5f},
        {"GearShift", [&] { m_car.controller->engineEvent.Raise(EngineEvent::GearShift); }, 800.0, 2.0f},
        {"Started", [&] { m_car.controller->engineEvent.Raise(EngineEvent::Started); }, 0.0, 0.0f},
        {"Weak", [&] { m_damage->impact.Raise(ImpactLevel::Weak, 12.0f); }, 1000.0, 0.5f},
        {"Medium", [&] { m_damage->impact.Raise(ImpactLevel::Medium, 22.0f); }, 1200.0, 0.5f},
        {"Strong", [&] { m_damage->impact.Raise(ImpactLevel::Strong, 32.0f); }, 1400.0, 0.5f},
        {"Light", [&] { m_damage->impact.Raise(ImpactLevel::Light, 2.0f); }, 0.0, 0.0f},
        {"lightsBreak", [&] { m_damage->lightsBreak.Raise(); }, 1600.0, 0.5f},
    };
    for (const Case& c : cases) {
        const Heard heard = Listen(c.raise);
        // Silence has no frequency to compare, so only the loudness is checked, and it must be
        // exactly zero.
        if (c.gain == 0.0f) {
            EXPECT_EQ(heard.rms, 0.0f) << c.what;
            continue;
        }
        EXPECT_NEAR(heard.hertz, c.hertz, c.hertz * 0.01) << c.what;
        EXPECT_NEAR(heard.rms / plain.rms, c.gain, 0.03f) << c.what;
    }

    // A missing clip plays nothing; a disabled audio hears nothing.
    m_audio->SetEffectClips(nullptr, nullptr);
    EXPECT_EQ(Listen([&] { m_car.controller->engineEvent.Raise(EngineEvent::GearShift); }).rms, 0.0f);
    m_audio->setEnabled(false);
    EXPECT_EQ(Listen([&] { m_car.controller->StopEngine(); }).rms, 0.0f);
    EXPECT_EQ(Listen([&] { m_damage->impact.Raise(ImpactLevel::Strong, 32.0f); }).rms, 0.0f);
    m_audio->setEnabled(true);
    EXPECT_NEAR(Listen([&] { m_damage->impact.Raise(ImpactLevel::Strong, 32.0f); }).hertz, 1400.0, 14.0);
}

TEST_F(VehicleAudioTest, TheReverseSoundLoopsWhileTheCarReverses) {
    const auto beeper = Tone(1000.0, 0.5f);
    Build([&](VehicleAudio& _audio) {
        AudioSource& effects = _audio.gameObject().AddComponent<AudioSource>();
        effects.playOnAwake = false;
        // An uncommon value, so that finding it on the reverse source below shows it was taken
        // over from the effects source.
        effects.spatialBlend = 0.7f;
        _audio.Setup(nullptr, &effects, nullptr, nullptr, nullptr, nullptr, nullptr, beeper, {}, nullptr, nullptr,
                     nullptr, nullptr);
    });
    Steps(1);
    // The source is made only when the car first reverses.
    EXPECT_EQ(m_audio->reverseSource(), nullptr);
    // Rolling backwards with the throttle back: reversing.
    m_car.controller->input.throttle = -1.0f;
    Push(m_car, {0.0f, 0.0f, -2.0f});
    Steps(1);
    ASSERT_TRUE(m_car.controller->reversing());
    AudioSource* reverse = m_audio->reverseSource();
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(&reverse->gameObject(), &m_car.frame->gameObject());
    EXPECT_NE(reverse, m_audio->effectsSource());
    EXPECT_EQ(reverse->clip(), beeper);
    EXPECT_TRUE(reverse->loop());
    EXPECT_EQ(reverse->spatialBlend, 0.7f);
    EXPECT_TRUE(reverse->isPlaying());
    // 30 frames are 0.6 s, longer than the 0.5 s clip, so a sound that did not loop would have
    // ended.
    Steps(30);
    EXPECT_TRUE(reverse->isPlaying()) << "loops on";

    m_car.controller->input.throttle = 0.0f;
    Steps(2);
    ASSERT_FALSE(m_car.controller->reversing());
    EXPECT_FALSE(reverse->isPlaying());
    m_car.controller->input.throttle = -1.0f;
    Steps(2);
    ASSERT_TRUE(m_car.controller->reversing());
    EXPECT_EQ(m_audio->reverseSource(), reverse) << "made once";
    EXPECT_TRUE(reverse->isPlaying());
}

TEST_F(VehicleAudioTest, ACarWithoutAReverseClipMakesNoReverseSource) {
    // Setup is never called here, so there is no reverse clip although the car does reverse.
    Build([](VehicleAudio&) {});
    m_car.controller->input.throttle = -1.0f;
    Push(m_car, {0.0f, 0.0f, -2.0f});
    Steps(2);
    ASSERT_TRUE(m_car.controller->reversing());
    EXPECT_EQ(m_audio->reverseSource(), nullptr);
}

TEST_F(VehicleAudioTest, ATemplateNamesItsSoundsByTheirResourcePaths) {
    // The content folder and the component types must be in place before the template is used: its
    // clips are named by path and its components by type name.
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    Bentfold::Vehicles::VehicleComponentTypes::Register();
    const auto tree = Platform::ObjectTree::ParseTemplate(R"({"name": "Car", "components": [
        {"type": "VehicleController"},
        {"type": "VehicleAudio", "m_engineLoop": "Audio/Engines/Petrol4/Loop",
         "m_startClip": "Audio/Engines/Petrol4/Start", "m_stopClip": "Audio/Engines/Petrol4/Stop",
         "m_shiftClip": "Audio/Shift", "m_reverseClip": "Audio/Reverse", "m_gearPitch": [25, 50],
         "m_crashWeak": "Audio/CrashWeak", "m_crashMedium": "Audio/CrashMedium",
         "m_crashStrong": "Audio/CrashStrong", "m_lightsBreak": "Audio/LightsBreak"}]})",
                                                          "templates/Car.json");
    ASSERT_TRUE(tree);
    Platform::GameObject& car = tree->Instantiate({0.0f, 0.0f, 0.0f}, Platform::Quat::Identity());
    VehicleAudio* audio = car.GetComponent<VehicleAudio>();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->engineLoop(), nullptr);
    EXPECT_EQ(audio->engineLoop()->name(), "Audio/Engines/Petrol4/Loop");
    // No frame has run yet: the loop is on its source and the start delay is set by the time
    // Instantiate returns.
    EXPECT_EQ(audio->engineSource()->clip(), audio->engineLoop());
    ASSERT_NE(audio->startClip(), nullptr);
    EXPECT_FLOAT_EQ(car.GetComponent<VehicleController>()->startDelay, audio->startClip()->length());
    EXPECT_EQ(audio->stopClip()->name(), "Audio/Engines/Petrol4/Stop");
    EXPECT_EQ(audio->gearPitch(), (std::vector<float>{25.0f, 50.0f}));
}

} // namespace VehicleTest
