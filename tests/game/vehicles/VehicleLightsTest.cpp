#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "../../platform/audio/AudioTestSupport.h"
#include "VehicleRig.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/base/Quat.h"
#include "platform/files/Folder.h"

namespace VehicleTest {

using Bentfold::Vehicles::VehicleLights;
using Platform::GameObject;
using Platform::Ptr;

namespace {

constexpr int Rate = 48000;
constexpr int FrameSamples = 960; // one 0.02 s frame of sound
constexpr float Frame = 0.02f;

// The local x angle of a rotation, wrapped into (-180, 180].
float PitchOf(Platform::Quat _rotation) {
    const float x = Platform::EulerAngles(_rotation).x;
    return x > 180.0f ? x - 360.0f : x;
}

} // namespace

// A car with its damage and lamps: two headlights, a blinker lamp on each side and a second on
// the left, brake and reverse lamps, a beacon bar with two halves and a siren, and (when asked
// for) two pop-up covers resting 10 degrees below their axis, one of them yawed.
class VehicleLightsTest : public VehicleRig {
protected:
    static constexpr float OpenAngle = 50.0f;
    static constexpr float ClosedAngle = -10.0f;

    VehicleLightsTest() { Weightless(); }
    ~VehicleLightsTest() override {
        if (m_loopback) Platform::AudioDevice::Close();
        Platform::Time::setTimeScale(1.0f);
        Platform::AudioListener::setPaused(false);
    }

    void Build(bool _popUps = false, bool _beacons = true, Options _options = {}) {
        m_car = MakeCar(
            [&](VehicleController& _controller) {
                GameObject& root = _controller.gameObject();
                m_damage = &root.AddComponent<VehicleDamage>();
                for (const char* name : {"HeadL", "HeadR"}) m_head.push_back(&Lamp(name, root));
                m_turnLeft = {&Lamp("TurnL", root), &Lamp("TurnL2", root)};
                m_turnRight = {&Lamp("TurnR", root)};
                m_brake = &Lamp("Brake", root);
                m_reverse = &Lamp("Reverse", root);
                std::vector<Ptr<Platform::Transform>> covers;
                if (_popUps) {
                    for (float yaw : {0.0f, 30.0f}) {
                        GameObject& cover = Lamp(yaw == 0.0f ? "CoverL" : "CoverR", root);
                        cover.transform().localRotation = Platform::Quat::Euler(ClosedAngle, yaw, 0.0f);
                        m_covers.push_back(&cover.transform());
                        covers.emplace_back(&cover.transform());
                    }
                }
                Platform::AudioSource* siren = nullptr;
                if (_beacons) {
                    m_beacons = &Lamp("Beacons", root);
                    m_beaconLeft = &Lamp("BeaconL", *m_beacons);
                    m_beaconRight = &Lamp("BeaconR", *m_beacons);
                    m_siren = &m_beacons->AddComponent<Platform::AudioSource>();
                    m_siren->playOnAwake = false;
                    m_siren->setLoop(true);
                    m_siren->setClip(AudioTest::SineClip(500.0, 1.0f, 8000));
                    siren = m_siren;
                }
                m_lights = &root.AddComponent<VehicleLights>();
                m_lights->Setup(Ptrs(m_head), Ptrs(m_turnLeft), Ptrs(m_turnRight), m_reverse, m_brake, m_beacons,
                                m_beaconLeft, m_beaconRight, siren, covers, OpenAngle);
            },
            _options);
    }

    static GameObject& Lamp(const char* _name, GameObject& _parent) {
        GameObject& lamp = GameObject::Create(_name);
        lamp.SetParent(&_parent, false);
        return lamp;
    }
    static std::vector<Ptr<GameObject>> Ptrs(const std::vector<GameObject*>& _objects) {
        return {_objects.begin(), _objects.end()};
    }
    static bool AllShown(const std::vector<GameObject*>& _lamps, bool _on) {
        for (GameObject* lamp : _lamps)
            if (lamp->activeSelf() != _on) return false;
        return true;
    }
    // The shipped relay clip, loaded from the game's content on the first blinker.
    static void ShippedContent() { Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR); }

    Car m_car;
    VehicleDamage* m_damage = nullptr;
    VehicleLights* m_lights = nullptr;
    std::vector<GameObject*> m_head, m_turnLeft, m_turnRight;
    GameObject *m_brake = nullptr, *m_reverse = nullptr, *m_beacons = nullptr, *m_beaconLeft = nullptr,
               *m_beaconRight = nullptr;
    Platform::AudioSource* m_siren = nullptr;
    std::vector<Platform::Transform*> m_covers;
    bool m_loopback = false;
};

// Mixed through the loopback device: each blinker lamp lights in the frame after the one whose
// sound holds the relay's tick, and goes out likewise after its tock, over more than one round
// of the clip.
TEST_F(VehicleLightsTest, TheBlinkersLightWithTheTicksOfTheRelaySound) {
    ASSERT_TRUE(Platform::AudioDevice::OpenLoopback(Rate));
    m_loopback = true;
    Build();
    ShippedContent();
    Steps(1);
    EXPECT_EQ(m_lights->tick(), nullptr) << "made with the first blinker";
    m_lights->ToggleLeftBlinker();
    ASSERT_TRUE(m_lights->leftBlinker());

    AudioTest::Samples left;
    std::vector<int> changes; // frames whose update turned the left lamps on or off
    bool lit = false;
    const int frames = 350; // 7 s; the clip holds 6.16
    for (int frame = 0; frame < frames; ++frame) {
        Steps(1);
        const bool on = m_turnLeft[0]->activeSelf();
        ASSERT_EQ(m_turnLeft[1]->activeSelf(), on) << frame;
        ASSERT_FALSE(m_turnRight[0]->activeSelf()) << frame;
        if (on != lit) changes.push_back(frame);
        lit = on;
        std::vector<float> mixed(2 * FrameSamples);
        ASSERT_TRUE(Platform::AudioDevice::Render(mixed));
        for (int i = 0; i < FrameSamples; ++i) left.push_back(mixed[2 * i]);
    }
    Platform::AudioSource* tick = m_lights->tick();
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->gameObject().name, "TurnSignal");
    EXPECT_EQ(tick->gameObject().parent(), &m_car.frame->gameObject());
    ASSERT_NE(tick->clip(), nullptr);
    EXPECT_EQ(tick->clip()->name(), VehicleLights::TickClipPath);
    EXPECT_TRUE(tick->loop());
    EXPECT_EQ(tick->spatialBlend, 0.5f);
    EXPECT_EQ(tick->minDistance, 8.0f);
    EXPECT_EQ(tick->maxDistance, 60.0f);

    // Clicks: a sample above the floor after 50 ms below it.
    std::vector<int> clicks; // the frame whose sound holds each
    const float floor = 0.02f;
    std::size_t quietSince = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::fabs(left[i]) <= floor) continue;
        if (i - quietSince >= std::size_t(Rate / 20) || (clicks.empty() && i == quietSince))
            clicks.push_back(int(i / FrameSamples));
        quietSince = i + 1;
    }
    ASSERT_GE(changes.size(), 22u);
    ASSERT_EQ(clicks.size(), changes.size());
    for (std::size_t k = 0; k < changes.size(); ++k) {
        EXPECT_GE(changes[k] - clicks[k], 0) << k;
        EXPECT_LE(changes[k] - clicks[k], 1) << k;
    }
    // Every change sits half a relay cycle (0.308 s, 15.4 frames) after the one before.
    for (std::size_t k = 1; k < changes.size(); ++k) EXPECT_NEAR(changes[k] - changes[k - 1], 15.4, 0.6) << k;

    m_lights->ToggleLeftBlinker();
    Steps(1);
    EXPECT_FALSE(tick->isPlaying());
    EXPECT_TRUE(AllShown(m_turnLeft, false));
}

// Without a sound device the relay's playback time still runs on the clock: unscaled, so a slow
// game blinks at the same rate, and held with the listener's pause, the lamps with it.
TEST_F(VehicleLightsTest, TheBlinkersFollowTheRelaysPlaybackTimeNotTheGameClock) {
    Build();
    ShippedContent();
    m_lights->ToggleRightBlinker();
    Platform::Time::setTimeScale(0.5f);
    int frame = 0;
    // In frame n the relay is n frames in: the lamps are on while (n x 0.02 - 0.01) mod 0.616 < 0.308.
    auto expected = [&frame] {
        const double t = std::fmod(double(frame) * Frame - 0.01 + 0.616, 0.616);
        return t < 0.308;
    };
    for (; frame < 100; ++frame) {
        Steps(1);
        ASSERT_EQ(m_turnRight[0]->activeSelf(), expected()) << frame;
        ASSERT_TRUE(AllShown(m_turnLeft, false)) << frame;
    }
    Platform::AudioListener::setPaused(true);
    const bool held = m_turnRight[0]->activeSelf();
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        ASSERT_EQ(m_turnRight[0]->activeSelf(), held) << i;
    }
    Platform::AudioListener::setPaused(false);
    for (; frame < 200; ++frame) {
        Steps(1);
        ASSERT_EQ(m_turnRight[0]->activeSelf(), expected()) << frame;
    }
}

// The beacon halves take turns every half period of scaled time; without the relay clip (none
// in the fixture content) the blinkers go with the left half.
TEST_F(VehicleLightsTest, BeaconHalvesAlternateOnTheBlinkTimerAndTheSirenRunsWithThem) {
    Build();
    EXPECT_TRUE(m_lights->hasBeacons());
    m_lights->ToggleBeacons();
    EXPECT_TRUE(m_lights->beacons());
    EXPECT_TRUE(m_siren->isPlaying());
    Platform::LogCapture log;
    m_lights->ToggleLeftBlinker();
    std::vector<int> switches;
    bool leftHalf = false;
    for (int frame = 0; frame < 200; ++frame) {
        Steps(1);
        ASSERT_NE(m_beaconLeft->activeSelf(), m_beaconRight->activeSelf()) << frame;
        ASSERT_TRUE(m_beacons->activeSelf());
        ASSERT_EQ(m_turnLeft[0]->activeSelf(), m_beaconLeft->activeSelf()) << frame;
        if (frame > 0 && m_beaconLeft->activeSelf() != leftHalf) switches.push_back(frame);
        leftHalf = m_beaconLeft->activeSelf();
    }
    ASSERT_NE(m_lights->tick(), nullptr);
    ASSERT_EQ(m_lights->tick()->clip(), nullptr) << "the relay clip is loaded once per process; run alone";
    EXPECT_TRUE(log.Contains(VehicleLights::TickClipPath));
    ASSERT_GE(switches.size(), 10u);
    for (std::size_t k = 1; k < switches.size(); ++k) EXPECT_NEAR(switches[k] - switches[k - 1], 15.4, 0.6) << k;

    m_lights->ToggleBeacons();
    EXPECT_FALSE(m_siren->isPlaying());
    Steps(1);
    EXPECT_FALSE(m_beaconLeft->activeSelf());
    EXPECT_FALSE(m_beaconRight->activeSelf());
}

TEST_F(VehicleLightsTest, ACarWithoutBeaconsIgnoresTheirToggle) {
    Build(false, false);
    EXPECT_FALSE(m_lights->hasBeacons());
    m_lights->ToggleBeacons();
    EXPECT_FALSE(m_lights->beacons());
}

TEST_F(VehicleLightsTest, HeadBrakeAndReverseLampsFollowTheirSwitchAndTheCar) {
    Build(false, true, {.lifted = true});
    m_car.controller->controlled = true;
    Platform::Object::DestroyImmediate(m_head[1]); // a lamp that came off is skipped
    m_head.pop_back();
    Steps(1);
    EXPECT_TRUE(AllShown(m_head, false));
    EXPECT_FALSE(m_brake->activeSelf());
    EXPECT_FALSE(m_reverse->activeSelf());
    EXPECT_TRUE(AllShown(m_turnLeft, false));

    m_lights->ToggleHeadlights();
    EXPECT_TRUE(m_lights->headlights());
    Steps(1);
    EXPECT_TRUE(AllShown(m_head, true));

    // Standing with the throttle back: braking.
    m_car.controller->input.throttle = -1.0f;
    Steps(2);
    ASSERT_TRUE(m_car.controller->braking());
    EXPECT_TRUE(m_brake->activeSelf());
    EXPECT_FALSE(m_reverse->activeSelf());
    m_car.controller->input = {};
    m_car.controller->input.handbrake = true;
    Steps(2);
    EXPECT_TRUE(m_brake->activeSelf()) << "the handbrake lights them too";
    m_car.controller->input = {};
    Steps(2);
    EXPECT_FALSE(m_brake->activeSelf());

    m_lights->ToggleHeadlights();
    Steps(1);
    EXPECT_TRUE(AllShown(m_head, false));
}

TEST_F(VehicleLightsTest, TheReverseLampLightsWhileTheCarRollsBackUnderReverseThrottle) {
    Build();
    m_car.controller->controlled = true;
    Steps(1);
    m_car.controller->input.throttle = -1.0f;
    Push(m_car, {0.0f, 0.0f, -2.0f});
    Steps(1);
    ASSERT_TRUE(m_car.controller->reversing());
    EXPECT_TRUE(m_reverse->activeSelf());
    EXPECT_FALSE(m_brake->activeSelf());
    m_car.controller->input.throttle = 0.0f;
    Steps(2);
    EXPECT_FALSE(m_reverse->activeSelf());
}

TEST_F(VehicleLightsTest, PopUpCoversSwingOpenAtSixtyDegreesASecondBeforeTheHeadlightsComeOn) {
    Build(true);
    Steps(1);
    m_lights->ToggleHeadlights();
    EXPECT_TRUE(m_lights->popUpMoving());
    EXPECT_FALSE(m_lights->headlights());
    // 60 degrees at 1.2 degrees a frame: 50 frames, the first in the frame of the toggle.
    int frames = 0;
    for (; m_lights->popUpMoving() && frames < 100; ++frames) {
        ASSERT_NEAR(PitchOf(m_covers[0]->localRotation), ClosedAngle + 1.2f * float(std::min(frames, 49) + 1), 1e-3f)
            << frames;
        ASSERT_FALSE(m_lights->headlights()) << frames;
        if (frames == 10) {
            m_lights->ToggleHeadlights(); // ignored while they move
            EXPECT_TRUE(m_lights->popUpMoving());
        }
        Steps(1);
    }
    EXPECT_EQ(frames, 49);
    EXPECT_TRUE(m_lights->headlights());
    EXPECT_NEAR(PitchOf(m_covers[0]->localRotation), OpenAngle, 1e-3f);
    // Turned about its own x axis: the yawed cover keeps its yaw.
    EXPECT_NEAR(Platform::Angle(m_covers[1]->localRotation, Platform::Quat::Euler(OpenAngle, 30.0f, 0.0f)), 0.0f,
                0.05f);
    Steps(1);
    EXPECT_TRUE(AllShown(m_head, true));

    // Closing puts the headlights out at once, then the covers go back.
    m_lights->ToggleHeadlights();
    EXPECT_FALSE(m_lights->headlights());
    EXPECT_TRUE(m_lights->popUpMoving());
    Steps(1);
    EXPECT_TRUE(AllShown(m_head, false));
    for (int i = 0; i < 100 && m_lights->popUpMoving(); ++i) Steps(1);
    EXPECT_FALSE(m_lights->popUpMoving());
    EXPECT_NEAR(PitchOf(m_covers[0]->localRotation), ClosedAngle, 1e-3f);
    EXPECT_NEAR(Platform::Angle(m_covers[1]->localRotation, Platform::Quat::Euler(ClosedAngle, 30.0f, 0.0f)), 0.0f,
                0.05f);
    EXPECT_FALSE(m_lights->headlights());
}

TEST_F(VehicleLightsTest, AnImpactBreaksEveryLampForGood) {
    Build(true);
    m_car.controller->controlled = true;
    ShippedContent();
    Steps(1);
    m_lights->ToggleHeadlights();
    m_lights->ToggleLeftBlinker();
    m_lights->ToggleBeacons();
    for (int i = 0; i < 20; ++i) Steps(1);
    ASSERT_TRUE(m_lights->popUpMoving());
    ASSERT_TRUE(m_siren->isPlaying());
    ASSERT_TRUE(m_lights->tick()->isPlaying());

    // A weak hit at 30 km/h.
    Push(m_car, {0.0f, 0.0f, 30.0f / 3.6f});
    const float coverAngle = PitchOf(m_covers[0]->localRotation);
    KvBody::Contact contact;
    contact.totalImpulse = {0.0f, 0.0f, -15.0f};
    m_damage->Classify(contact);
    ASSERT_TRUE(m_damage->lightsBroken());
    EXPECT_TRUE(m_lights->broken());
    EXPECT_FALSE(m_lights->headlights());
    EXPECT_FALSE(m_lights->leftBlinker());
    EXPECT_FALSE(m_lights->beacons());
    EXPECT_FALSE(m_lights->popUpMoving());
    EXPECT_FALSE(m_siren->isPlaying());
    EXPECT_FALSE(m_lights->tick()->isPlaying());
    for (GameObject* lamp : {m_head[0], m_head[1], m_turnLeft[0], m_turnLeft[1], m_turnRight[0], m_brake, m_reverse,
                             m_beacons, m_beaconLeft, m_beaconRight})
        EXPECT_FALSE(lamp->activeSelf()) << lamp->name;

    // No toggle works any more, the covers stay where they stopped, and braking or reversing
    // lights nothing.
    m_lights->ToggleHeadlights();
    m_lights->ToggleLeftBlinker();
    m_lights->ToggleRightBlinker();
    m_lights->ToggleBeacons();
    m_car.controller->input.throttle = -1.0f;
    for (int i = 0; i < 60; ++i) Steps(1);
    ASSERT_TRUE(m_car.controller->braking() || m_car.controller->reversing());
    EXPECT_FALSE(m_lights->headlights() || m_lights->leftBlinker() || m_lights->rightBlinker() || m_lights->beacons());
    EXPECT_FALSE(m_brake->activeSelf());
    EXPECT_FALSE(m_reverse->activeSelf());
    EXPECT_TRUE(AllShown(m_head, false));
    EXPECT_NEAR(PitchOf(m_covers[0]->localRotation), coverAngle, 1e-3f);
    EXPECT_FALSE(m_siren->isPlaying());
}

TEST_F(VehicleLightsTest, LampsThatBrokeWhileTheLightsWereOffStayBroken) {
    Build();
    m_lights->setEnabled(false);
    Push(m_car, {0.0f, 0.0f, 30.0f / 3.6f});
    KvBody::Contact contact;
    contact.totalImpulse = {0.0f, 0.0f, -15.0f};
    m_damage->Classify(contact);
    ASSERT_TRUE(m_damage->lightsBroken());
    EXPECT_FALSE(m_lights->broken());
    m_lights->setEnabled(true);
    EXPECT_TRUE(m_lights->broken());
    m_lights->ToggleHeadlights();
    EXPECT_FALSE(m_lights->headlights());
}

} // namespace VehicleTest
