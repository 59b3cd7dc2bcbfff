/*
 * Runs the garage stage headless, from loading the Boot scene to a car standing on its spot, and
 * checks what the stage leaves in the scene and where it puts the camera. The shared fixture owns
 * the frame runner and a vehicle definition whose car is built in code over several frames. Tests
 * call Show with that definition or with the profile's selected car, step frames so that loading,
 * building and easing can proceed, and then read the stage's state. Because requests finish frames
 * after they are made, the checks care about order: a newer request must win over an older one
 * still in flight. The camera tests recompute the expected radius, field of view and distance from
 * the car's box instead of storing results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/factory/AssetInstance.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "platform/assets/Assets.h"
#include "game/gameplay/stage/GarageStage.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/data/IRuntimeVehicleSource.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
#include "platform/base/Scalar.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Screen.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "runtime/components/KvWorld.h"
#include "runtime/native/KvNative.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"

using namespace Bentfold;
using namespace Bentfold::Gameplay;
using Bentfold::Vehicles::VehicleController;
using Platform::GameObject;

namespace {

// A mod car built in code over a few frames: it drives itself and has a sound on an
// inactive child, which the spot must switch off and mute.
class NoisyCar : public Vehicles::IRuntimeVehicleSource {
public:
    // Tests read this to learn the car's fate: it is expected to read null once the car has been
    // destroyed.
    Platform::Ptr<GameObject> built;
    // The body's box, metres; standing on the car's origin.
    Platform::Vec3 size{4.0f, 1.4f, 1.8f};
    // A smoke cloud far wider than the car, which the framing must leave out.
    bool smoke = false;

    // Waits a frame before creating anything and another before reporting the car. Between the two
    // waits the car already exists but nobody has been told, which is the window in which a newer
    // request can overtake this one.
    Platform::Routine Build(Platform::Transform& _parent, Platform::Vec3 _position, Platform::Quat _rotation,
                            std::function<void(GameObject*)> _done) override {
        co_await Platform::NextFrame{};
        GameObject& car = GameObject::Create("Noisy");
        car.SetParent(&_parent.gameObject(), false);
        car.transform().setPosition(_position);
        car.transform().setRotation(_rotation);
        auto& controller = car.AddComponent<VehicleController>();
        controller.Configure(nullptr, nullptr, true);
        // Set on purpose, so that finding it false later proves that the stage switched it off.
        controller.controlled = true;
        GameObject& horn = GameObject::Create("Horn");
        horn.SetParent(&car, false);
        // Inactive before the sound is added, so muting has to reach components on inactive
        // children too.
        horn.SetActive(false);
        horn.AddComponent<Platform::AudioSource>();
        GameObject& body = GameObject::Create("Body");
        body.SetParent(&car, false);
        // Raised by half its height so that the bottom face lies at the car's origin: a height of
        // 1.4 puts the centre at 0.7 and the box from 0 to 1.4.
        body.transform().localPosition = {0.0f, 0.5f * size.y, 0.0f};
        body.transform().localScale = size;
        body.AddComponent<Platform::MeshFilter>().setSharedMesh(Platform::MeshPrimitives::Cube());
        body.AddComponent<Platform::MeshRenderer>();
        if (smoke) {
            GameObject& cloud = GameObject::Create("Smoke");
            cloud.SetParent(&car, false);
            cloud.transform().localScale = {40.0f, 40.0f, 40.0f};
            cloud.AddComponent<Platform::ParticleSystem>();
        }
        // Recorded before the second wait, so a car whose request is overtaken can still be
        // followed.
        built = &car;
        co_await Platform::NextFrame{};
        _done(&car);
    }
};

// The garage as the player reaches it: booted, with the default car on its spot.
class GarageStageTest : public GameplayTest::Fixture {
protected:
    // Held by pointer because it must be made after the base set-up and the component
    // registration, and destroyed before the base tear-down.
    std::unique_ptr<Platform::HeadlessRunner> runner;
    // Shared with the configuration inside the definition below. Build reads size and smoke while
    // it runs, so a test sets them before calling Show.
    std::shared_ptr<NoisyCar> source = std::make_shared<NoisyCar>();
    // The stage is handed raw pointers to this and to its first configuration, so both must stay
    // in place while frames run. TearDown drops the runner before the members go.
    Vehicles::VehicleDefinition noisy;

    void SetUp() override {
        Fixture::SetUp();
        GameplayTest::RegisterComponentTypes();
        // A frame is 0.02 s, so 50 frames make a second; the frame counts in the tests are
        // durations on that scale.
        runner = std::make_unique<Platform::HeadlessRunner>(0.02);
        noisy.id = "mod.noisy";
        noisy.configurations = {{"code", "Code", "", "", source}};
    }

    void TearDown() override {
        runner.reset();
        Fixture::TearDown();
    }

    // Gives null when no stage is loaded, so callers assert on it before use.
    static GarageStage* Spot() {
        auto spots = Platform::Scenes::FindObjectsOfType<GarageStage>();
        return spots.empty() ? nullptr : spots[0];
    }

    // Counts controllers across the scenes, not just the stage's own car, so a car left over from
    // an older request shows up as a second one.
    static size_t Cars() { return Platform::Scenes::FindObjectsOfType<VehicleController>().size(); }

    // Everything a shown car leaves in the scenes and the engine.
    struct Footprint {
        size_t objects = 0;
        int32_t components = 0;
        int32_t sharedRecords = 0;
        // Compares the three counts together, which lets one EXPECT_EQ serve as the whole leak
        // check.
        bool operator==(const Footprint&) const = default;
    };

    static Footprint Measure() {
        Footprint footprint;
        footprint.objects = GameplayTest::CountObjects();
        // Without a physics world there are no components to ask for, and the count is 0.
        footprint.components = KvWorld::created() ? KvWorld::instance().enabledComponents() : 0;
        for (const auto* list : {&KvNative::sm_sharedTrusses, &KvNative::sm_sharedMeshes, &KvNative::sm_sharedTerrains,
                                 &KvNative::sm_sharedConvexes, &KvNative::sm_sharedMatters}) {
            // Adds up reference counts, not records: two records with counts 2 and 1 give 3. A
            // user left behind on a resource that is still shared is therefore noticed as well.
            for (const KvNative::SharedResource& record : *list) footprint.sharedRecords += record.refCount;
        }
        return footprint;
    }

    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // A null stage is still returned, so each caller asserts again.
    GarageStage* BootIntoGarage() {
        Platform::SceneManager::LoadSceneAsync("Boot");
        runner->RunFrames(20);
        GarageStage* stage = Spot();
        EXPECT_NE(stage, nullptr);
        return stage;
    }
};

} // namespace

TEST_F(GarageStageTest, TheGarageShowsTheSelectedCarOnItsSpotSilentAndNotDriven) {
    // Starts before the boot so that errors logged while loading are counted too.
    Platform::LogCapture capture;
    Platform::SceneManager::LoadSceneAsync("Boot");
    runner->RunFrames(20);
    ASSERT_EQ(Platform::Scenes::activeScene().name(), "Garage");
    GarageStage* spot = Spot();
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->vehicle(), nullptr);
    GameObject& car = spot->vehicle()->gameObject();
    EXPECT_EQ(car.name, "direda_zizi_hatchback");
    EXPECT_EQ(Cars(), 1u);
    EXPECT_FALSE(spot->vehicle()->controlled);
    // Set down on the floor near the spot, turned as the spot is.
    EXPECT_NEAR(car.transform().position().x, spot->transform().position().x, 0.05f);
    EXPECT_NEAR(car.transform().position().z, spot->transform().position().z, 0.05f);
    // A dot product above 0.99 allows about 8 degrees between the two directions.
    EXPECT_GT(Platform::Dot(car.transform().forward(), spot->transform().forward()), 0.99f);
    // It comes to rest on the garage floor (its origin is on the ground under the car).
    runner->RunFrames(100);
    EXPECT_NEAR(car.transform().position().y, 0.0f, 0.15f);
    EXPECT_EQ(capture.Count(Platform::LogLevel::Error), 0);
}

TEST_F(GarageStageTest, OnlyTheLatestRequestsCarStaysAndAnOlderOneIsDestroyed) {
    Platform::SceneManager::LoadSceneAsync("Boot");
    runner->RunFrames(20);
    GarageStage* spot = Spot();
    ASSERT_NE(spot, nullptr);
    PlayerProfile* profile = GameServices::Get<PlayerProfile>();
    std::vector<VehicleController*> shown;
    // Subscribed after the boot, so the default car's own appearance is not in the list.
    spot->vehicleShown.Add([&](VehicleController* _car) { shown.push_back(_car); });

    // Two requests in one frame: the mod car is built, but it comes for the older request.
    spot->Show(&noisy, &noisy.configurations[0], nullptr);
    const Vehicles::VehicleDefinition* zizi = profile->selectedVehicle();
    spot->Show(zizi, profile->selectedConfiguration(), profile->GetSave(zizi));
    EXPECT_EQ(spot->vehicle(), nullptr); // the shown car went at once
    runner->RunFrames(10);
    EXPECT_EQ(source->built.get(), nullptr);
    // Only one event for two requests: the overtaken one must not announce a car.
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(spot->vehicle(), nullptr);
    EXPECT_EQ(shown[0], spot->vehicle());
    EXPECT_EQ(spot->vehicle()->gameObject().name, "direda_zizi_hatchback");
    EXPECT_EQ(Cars(), 1u);

    // The car that is shown never makes a sound and never drives.
    spot->Show(&noisy, &noisy.configurations[0], nullptr);
    runner->RunFrames(10);
    ASSERT_NE(spot->vehicle(), nullptr);
    // Compares identity, not just the name: the car on the spot is the very object that Build
    // made.
    EXPECT_EQ(&spot->vehicle()->gameObject(), source->built.get());
    EXPECT_FALSE(spot->vehicle()->controlled);
    // The argument includes inactive children; the horn is on one.
    const auto sources = spot->vehicle()->gameObject().GetComponentsInChildren<Platform::AudioSource>(true);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_TRUE(sources[0]->mute);
    EXPECT_EQ(Cars(), 1u);
}

TEST_F(GarageStageTest, TenRequestsInARowLeaveExactlyTheLastCarAndNothingBehind) {
    Platform::LogCapture capture;
    GarageStage* stage = BootIntoGarage();
    ASSERT_NE(stage, nullptr);
    runner->RunFrames(5);
    ASSERT_NE(stage->vehicle(), nullptr);
    // The baseline is taken with the selected car on the spot. It can be compared later only
    // because the last of the ten requests shows that same car.
    const Footprint alone = Measure();
    // A weak pointer, so the test doesn't keep the template alive itself and can see when its last
    // owner lets go.
    std::weak_ptr<Platform::ObjectTemplate> zizi =
        stage->vehicle()->gameObject().GetComponent<AssetInstance>()->handle().result();
    ASSERT_FALSE(zizi.expired());

    PlayerProfile* profile = GameServices::Get<PlayerProfile>();
    const Vehicles::VehicleDefinition* selected = profile->selectedVehicle();
    int shownEvents = 0;
    stage->vehicleShown.Add([&](VehicleController*) { ++shownEvents; });
    // Ten requests a frame apart, the mod car and the template car by turns, so
    // that loads and builds of both are in flight when they are superseded.
    for (int request = 0; request < 10; ++request) {
        if (request % 2 == 0) {
            stage->Show(&noisy, &noisy.configurations[0], nullptr);
        } else {
            stage->Show(selected, profile->selectedConfiguration(), profile->GetSave(selected));
        }
        // One frame is too short for the mod car, whose build waits twice, so it is still
        // unfinished when the next request comes.
        runner->RunFrame();
    }
    runner->RunFrames(20);
    ASSERT_NE(stage->vehicle(), nullptr);
    EXPECT_EQ(stage->vehicle()->gameObject().name, "direda_zizi_hatchback");
    EXPECT_EQ(stage->shownVehicle(), selected);
    // The nine overtaken requests must stay silent.
    EXPECT_EQ(shownEvents, 1);
    EXPECT_EQ(Cars(), 1u);
    EXPECT_EQ(Measure(), alone);

    // Once the mod car replaces it, nothing holds the template any more.
    stage->Show(&noisy, &noisy.configurations[0], nullptr);
    runner->RunFrames(10);
    // The template is expected to be gone only after this explicit unload, which has to follow the
    // frames in which the old car is replaced.
    Platform::Assets::UnloadUnusedAssets();
    runner->RunFrames(2);
    EXPECT_TRUE(zizi.expired());
    EXPECT_EQ(Cars(), 1u);
    EXPECT_EQ(capture.Count(Platform::LogLevel::Error), 0);
}

struct FramingCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Platform::Vec3 size;
};

class GarageFramingTest : public GarageStageTest, public ::testing::WithParamInterface<FramingCase> {};

// Works out radius, field of view and distance independently and compares them with the stage and
// the real camera. An unturned Truck has half sizes 4, 1.7 and 1.3, so a radius of about 4.54, a
// field of view of about 48.7 degrees and a distance of 11.
TEST_P(GarageFramingTest, TheCameraStandsWhereTheMeasuredRadiusPutsIt) {
    const FramingCase& framing = GetParam();
    GarageStage* stage = BootIntoGarage();
    ASSERT_NE(stage, nullptr);
    source->size = framing.size;
    source->smoke = true;
    stage->Show(&noisy, &noisy.configurations[0], nullptr);
    // Six seconds let the camera settle. By then it is circling, so the checks below look at its
    // distance and not at its direction.
    runner->RunFrames(300);
    ASSERT_NE(stage->vehicle(), nullptr);
    // The world box of the body as the spot turns it.
    const Platform::Vec3 forward = stage->vehicle()->transform().forward();
    // Absolute cosine and sine of the car's turn. Unturned they are 1 and 0 and the box keeps its
    // sides; after a quarter turn length and width change places.
    const float c = std::abs(forward.z), s = std::abs(forward.x);
    const Platform::Vec3 half = framing.size * 0.5f;
    const float radius = std::clamp(
        Platform::Length(Platform::Vec3{c * half.x + s * half.z, half.y, s * half.x + c * half.z}), 1.5f, 9.0f);
    EXPECT_NEAR(stage->radius(), radius, 0.01f);
    EXPECT_NEAR(stage->focusHeight(), std::clamp(0.5f * framing.size.y, 0.3f, 3.0f), 0.05f);

    // Small cars hit the lower limit of 42 degrees and the Huge one the upper limit of 60. In
    // between, the angle is the one at which a sphere of this radius fills the view from 11 m.
    const float fov = std::clamp(2.0f * std::asin(std::min(0.95f, radius / 11.0f)) * Platform::Rad2Deg, 42.0f, 60.0f);
    // At radius 9 and 60 degrees the sphere would need 18 m, so the cap of 11.88 m decides.
    const float distance = std::min(radius / std::sin(0.5f * fov * Platform::Deg2Rad), 11.88f);
    EXPECT_NEAR(stage->wantedDistance(), distance, 0.01f);
    Platform::Camera* camera = Platform::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(camera->fieldOfView, fov, 0.05f);
    // The camera's distance is measured from a point 0.2 m above the focus height; the screen
    // check below takes the 0.2 off again.
    const Platform::Vec3 focus =
        stage->vehicle()->transform().position() + Platform::Vec3{0.0f, stage->focusHeight() + 0.2f, 0.0f};
    EXPECT_NEAR(Platform::Length(camera->transform().position() - focus), distance, 0.02f * distance);
    EXPECT_LE(Platform::Length(camera->transform().position() - focus), 11.88f * 1.02f);
    // The focus is in the middle of the picture.
    const Platform::Vec3 onScreen = camera->WorldToScreenPoint(focus - Platform::Vec3{0.0f, 0.2f, 0.0f});
    EXPECT_NEAR(onScreen.x / static_cast<float>(Platform::Screen::width()), 0.5f, 0.02f);
}

// The sizes cover a car near the lower radius limit, one between the limits and one far beyond the
// upper limit of 9.
INSTANTIATE_TEST_SUITE_P(Cars, GarageFramingTest,
                         ::testing::Values(FramingCase{"Small", {2.0f, 1.0f, 1.0f}}, FramingCase{"Truck", {8.0f, 3.4f, 2.6f}},
                                           FramingCase{"Huge", {30.0f, 8.0f, 10.0f}}),
                         [](const auto& _info) { return std::string(_info.param.name); });

TEST_F(GarageStageTest, TheCameraCirclesOnlyAfterTwoAndAHalfIdleSecondsAndEasesItsPitchBack) {
    GarageStage* stage = BootIntoGarage();
    ASSERT_NE(stage, nullptr);
    // The vertical drag enters with its sign turned: -20 gives an offset of +20.
    stage->Orbit(10.0f, -20.0f);
    EXPECT_FLOAT_EQ(stage->pitchOffset(), 20.0f);
    const float yaw = stage->yaw();
    runner->RunFrames(120); // 2.4 s
    EXPECT_FLOAT_EQ(stage->yaw(), yaw);
    EXPECT_FLOAT_EQ(stage->pitchOffset(), 20.0f);
    // Now 2.6 s have passed since the drag, just over the idle time.
    runner->RunFrames(10);
    EXPECT_GT(stage->yaw(), yaw);
    const float start = stage->yaw();
    runner->RunFrames(50); // one second of circling
    // Circling runs at 6 degrees a second.
    EXPECT_NEAR(stage->yaw() - start, 6.0f, 0.01f);
    runner->RunFrames(250);
    EXPECT_NEAR(stage->pitchOffset(), 0.0f, 0.05f);

    // A touch holds it off again; the pitch offset stays within its range.
    stage->Orbit(0.0f, 100.0f);
    // A drag of 100 would give about -100, and the lower limit holds it at -6.
    EXPECT_FLOAT_EQ(stage->pitchOffset(), -6.0f);
    const float held = stage->yaw();
    // 1.2 s is inside the new idle time. Had the drag not restarted the wait, the yaw would have
    // moved by about 7 degrees.
    runner->RunFrames(60);
    EXPECT_FLOAT_EQ(stage->yaw(), held);
}

TEST_F(GarageStageTest, AShiftedFramingPutsTheFocusOffTheScreenCentre) {
    GarageStage* stage = BootIntoGarage();
    ASSERT_NE(stage, nullptr);
    runner->RunFrames(5);
    ASSERT_NE(stage->vehicle(), nullptr);
    stage->m_autoSpin = 0.0f; // a circling camera trails its aim a little
    stage->SetFraming({0.4f, 0.0f}, 3.0f); // the fill is held to 1.2
    runner->RunFrames(300);
    Platform::Camera* camera = Platform::Camera::main();
    ASSERT_NE(camera, nullptr);
    const Platform::Vec3 focus =
        stage->vehicle()->transform().position() + Platform::Vec3{0.0f, stage->focusHeight(), 0.0f};
    const Platform::Vec3 onScreen = camera->WorldToScreenPoint(focus);
    const float half = 0.5f * static_cast<float>(Platform::Screen::width());
    // Measured from the centre in half widths, so 0 is the middle and 1 the right edge; 0.4 lies
    // at 70 percent of the width.
    EXPECT_NEAR((onScreen.x - half) / half, 0.4f, 0.02f);
    // A fill above 1 brings the camera closer by dividing the radius. With a radius of 2.4 the
    // distance would be 2 / sin(21 degrees), about 5.58. The 42 is the lower limit of the field of
    // view.
    EXPECT_NEAR(stage->wantedDistance(), stage->radius() / 1.2f / std::sin(0.5f * 42.0f * Platform::Deg2Rad), 0.01f);
}
