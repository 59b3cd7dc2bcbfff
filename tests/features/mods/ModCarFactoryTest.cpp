/*
 * Installs the mod as a zip, lets the mods service list it in the run-time catalogue and spawns it
 * from there through the vehicle factory. The spawn is a routine, so it advances only while the
 * runner runs frames, and sound is mixed only when a test asks the loopback device for samples.
 * The tests then check the spawned car's drive, gears, sound, lamps, cockpit camera, saved engine
 * and crash damage. The catalogue, the Data folder and the audio device are shared by the whole
 * process, so each test sets them up and TearDown resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "ModCarFixture.h"
#include "features/mods/service/ModService.h"
#include "game/core/save/VehicleSave.h"
#include "game/gameplay/camera/VehicleCamera.h"
#include "game/gameplay/factory/GroundPlacement.h"
#include "game/gameplay/factory/VehicleFactory.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/VehicleDamage.h"
#include "game/vehicles/VehicleTelemetry.h"
#include "game/vehicles/audio/VehicleAudio.h"
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"
#include "game/vehicles/data/VehicleCatalog.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/files/Folder.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "runtime/components/KvSoftBody.h"

// What a player gets: the generated mod's archive dropped into the mods folder,
// found by the mods service and spawned through the vehicle factory like any
// car, on the test ground, with its sound mixed by a loopback device.
using Bentfold::Gameplay::VehicleFactory;
using Bentfold::Vehicles::VehicleController;
using Bentfold::Vehicles::VehicleDefinition;
namespace fs = std::filesystem;

namespace {

// Follows the names down from _root, one level of direct children for each name, and finds
// inactive objects too, which the lamp and wheel checks rely on. An empty path gives _root itself,
// and a name with no match gives null.
Platform::GameObject* Find(Platform::GameObject& _root, const std::vector<std::string>& _path) {
    Platform::GameObject* at = &_root;
    for (const std::string& name : _path) {
        Platform::GameObject* next = nullptr;
        // The loop runs on after a match, so of several children with one name the last is taken.
        for (Platform::GameObject* child : at->children())
            if (child->name == name) next = child;
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

// Root mean square of the samples, a measure of loudness that ignores their sign: {0.3, -0.3}
// gives 0.3, where a plain mean would give 0. The sum is kept in double so that many small squares
// don't get lost in rounding.
float Rms(const std::vector<float>& _samples) {
    double sum = 0.0;
    for (const float sample : _samples) sum += double(sample) * sample;
    // An empty buffer counts as silence and is never divided by its zero size.
    return _samples.empty() ? 0.0f : float(std::sqrt(sum / double(_samples.size())));
}

} // namespace

class ModCarFactoryTest : public ModCarFixture {
protected:
    // The catalogue id, which is the archive's name behind "mod."; the spawned root is named after
    // it with "_mod" added.
    static constexpr const char* Id = "mod.direda_zizi_hatchback";

    void SetUp() override {
        ModCarFixture::SetUp();
        // The base SetUp has put an unpacked copy of the same mod here. It goes away so that the
        // zip is the only source the service can find.
        fs::remove_all(folder);
        fs::copy_file(BENTFOLD_MOD_FIXTURES "/generated/direda_zizi_hatchback.zip", mods / "direda_zizi_hatchback.zip");
        Platform::Folder::Data().SetPath((sandbox / "data").string());
        // The loopback device hands its mix to the caller, so no sound hardware is needed. The
        // rate of 48000 sets the buffer size in Mix.
        ASSERT_TRUE(Platform::AudioDevice::OpenLoopback(48000));
        LoadTestGround();
        // Comes last, as it needs the archive in place; it fills the catalogue that ModCar
        // searches.
        Bentfold::Mods::ModService::Refresh();
    }
    // The run-time catalogue would outlive the test and show its car to the next one, so it is
    // emptied here. The audio device closes last, after the base TearDown has quit the frame loop
    // and dropped the runner, so that no frame runs without it.
    void TearDown() override {
        Bentfold::Vehicles::VehicleCatalog::runtime().clear();
        Platform::Folder::Data().SetPath("");
        ModCarFixture::TearDown();
        Platform::AudioDevice::Close();
    }

    // Gives the installed car, or null when the service did not accept the archive. The catalogue
    // owns the definition, so the pointer holds only until the catalogue is cleared or drops the
    // car.
    const VehicleDefinition* ModCar() const {
        for (const auto& car : Bentfold::Vehicles::VehicleCatalog::runtime())
            if (car->id == Id) return car.get();
        return nullptr;
    }

    // Starts the factory's routine and runs frames until its callback reports the car. Gives null
    // when the mod is not in the catalogue or the factory hands back no car; either way the caller
    // must check before using it. Without _save the request carries no tuning.
    VehicleController* SpawnThroughFactory(Platform::Vec3 _position, const Bentfold::VehicleSave* _save = nullptr) {
        const VehicleDefinition* car = ModCar();
        EXPECT_NE(car, nullptr);
        if (!car) return nullptr;
        VehicleFactory::Request request;
        request.vehicle = car;
        // The first configuration is taken, so the definition must have at least one; the
        // generated mod has exactly one.
        request.configuration = &car->configurations.front();
        request.save = _save;
        request.position = _position;
        bool done = false;
        VehicleController* spawned = nullptr;
        Platform::GameObject& host = Platform::GameObject::Create("Host");
        host.AddComponent<RoutineHost>().StartRoutine(
            VehicleFactory::Spawn(request, nullptr, [&](VehicleController* _car) {
                spawned = _car;
                done = true;
            }));
        // At most 100 frames, which is 1 s of game time, so a spawn that hangs fails the test
        // instead of blocking it.
        for (int frame = 0; frame < 100 && !done; ++frame) runner->RunFrame();
        EXPECT_TRUE(done) << "the spawn never finished";
        return spawned;
    }

    // The loudest the mix gets over _frames frames of 20 ms.
    float Mix(int _frames) {
        // 20 ms at 48000 Hz are 960 samples for each of two channels.
        std::vector<float> samples(2 * 960);
        float loudest = 0.0f;
        for (int i = 0; i < _frames; ++i) {
            // Two 10 ms steps for each 20 ms buffer keep the game and the sound in step, so
            // Mix(200) also drives the car for 4 s.
            runner->RunFrames(2);
            EXPECT_TRUE(Platform::AudioDevice::Render(samples));
            // The loudest buffer counts, so a quiet start does not pull the result down.
            loudest = std::max(loudest, Rms(samples));
        }
        return loudest;
    }

    // Yaw in radians, 0 along +z and growing towards +x, so a right turn gives a positive change.
    static float Heading(const VehicleController& _car) {
        const Platform::Vec3 forward = _car.transform().forward();
        return std::atan2(forward.x, forward.z);
    }
};

TEST_F(ModCarFactoryTest, TheInstalledArchiveIsARunTimeCarThatSpawnsOnTheGroundAndDrives) {
    const VehicleDefinition* definition = ModCar();
    ASSERT_NE(definition, nullptr) << Bentfold::Mods::ModService::report();
    EXPECT_TRUE(definition->isMod);
    EXPECT_EQ(definition->displayName, "Direda Zizi Mod");
    ASSERT_EQ(definition->configurations.size(), 1u);
    EXPECT_NE(definition->configurations[0].runtimeSource, nullptr);

    // Spawned 1.5 m up: the factory sets it down, its lowest wheel 0.12 m above the road.
    VehicleController* car = SpawnThroughFactory({0.0f, 1.5f, -250.0f});
    ASSERT_NE(car, nullptr);
    Platform::GameObject& root = car->gameObject();
    EXPECT_EQ(root.name, std::string(Id) + "_mod");
    EXPECT_EQ(root.parent(), nullptr);
    EXPECT_TRUE(root.activeInHierarchy());
    EXPECT_NE(root.GetComponent<Bentfold::Vehicles::VehicleTelemetry>(), nullptr);
    EXPECT_NEAR(car->transform().position().y, 0.12f, 0.05f) << "the wheels' bottom is at the car's origin";
    // Time to drop the last 0.12 m and come to rest on the wheels.
    Seconds(2.0);
    EXPECT_NEAR(car->transform().position().y, 0.0f, 0.1f);

    // Only the first wheel set drives; the second hangs inactive, its bodies never made.
    ASSERT_EQ(car->wheels().size(), 4u);
    for (const auto& wheel : car->wheels()) EXPECT_EQ(wheel->gameObject().parent()->name, "Road");
    Platform::GameObject* rough = Find(root, {"Wheels", "Rough"});
    ASSERT_NE(rough, nullptr);
    EXPECT_FALSE(rough->activeSelf());
    EXPECT_FALSE(rough->children()[0]->GetComponent<KvSoftBody>()->exists());

    // The first engine and the mod's gears; its own idle sound plays.
    auto* audio = root.GetComponent<Bentfold::Vehicles::VehicleAudio>();
    ASSERT_NE(audio, nullptr);
    const auto builder = Bentfold::Mods::ModService::Builder(Id);
    ASSERT_NE(builder, nullptr);
    EXPECT_FLOAT_EQ(car->drivetrain().enginePower, 80.0f);
    EXPECT_EQ(car->drivetrain().gears, (std::vector<float>{6.6f, 4.0f, 2.8f, 2.1f, 1.6f}));
    // Heard from a listener riding on the car.
    Platform::GameObject& ear = Platform::GameObject::Create("Ear");
    ear.SetParent(&root, false);
    ear.AddComponent<Platform::AudioListener>();
    car->controlled = true;
    car->input.throttle = 1.0f;
    const Platform::Vec3 rest = car->transform().position();
    // The drive and the listening are one call: the throttle set above acts through all 400 frames
    // that Mix runs.
    const float loudest = Mix(200);
    // The clip has to be the one the mod's own builder gives for this file, which shows that the
    // kit's engine loop has not taken its place.
    EXPECT_EQ(audio->engineSource()->clip(), builder->ClipAt("Engine_Petrol", "Engine_Idle.wav"));
    EXPECT_TRUE(audio->engineSource()->isPlaying());
    EXPECT_GT(loudest, 0.01f) << "the engine is heard";
    const Platform::Vec3 driven = car->transform().position();
    std::printf("mod car from the factory: %.1f km/h in gear %d after 4 s, %.1f m, loudest mix %.3f\n", car->speedKmh(),
                car->gear(), driven.z - rest.z, loudest);
    EXPECT_GT(car->speedKmh(), 10.0f);
    EXPECT_GT(driven.z - rest.z, 5.0f);
    // The gearbox holds first gear for its first 4 s of throttle, then shifts up.
    Seconds(1.5);
    EXPECT_GT(car->gear(), 0) << "it shifts up through the mod's gears";
    EXPECT_GT(audio->engineSource()->pitch(), 0.0f);

    // Steering at full lock turns it right; the brake lamps stay dark until it brakes.
    Platform::GameObject* brakeLamps = Find(root, {"Lights", "Lights Brake"});
    ASSERT_NE(brakeLamps, nullptr);
    EXPECT_FALSE(brakeLamps->activeSelf());
    const float before = Heading(*car);
    car->input.throttle = 0.3f;
    car->input.steer = 1.0f;
    Seconds(3.0);
    // Wrapped into half a turn either way, as the heading jumps at plus or minus pi: 3.0 to -3.0
    // reads as 0.28 and not as -6.0. The limit of 0.17 below is about 10 degrees.
    const float turned = std::remainder(Heading(*car) - before, 6.2831853f);
    EXPECT_GT(turned, 0.17f) << "a right turn";
    car->input.steer = 0.0f;
    // Full negative throttle while the car still rolls forward is what makes it brake; it is
    // checked after only 30 frames, before the car has had long to slow down.
    car->input.throttle = -1.0f;
    Seconds(0.3);
    EXPECT_TRUE(car->braking());
    EXPECT_TRUE(brakeLamps->activeSelf()) << "braking shows the brake lamps";
}

TEST_F(ModCarFactoryTest, HeadlightsAndBlinkersWorkAndTheCameraSitsOnTheModsAnchors) {
    VehicleController* car = SpawnThroughFactory({0.0f, 0.5f, -200.0f});
    ASSERT_NE(car, nullptr);
    Platform::GameObject& root = car->gameObject();
    auto* lights = root.GetComponent<Bentfold::Vehicles::VehicleLights>();
    ASSERT_NE(lights, nullptr);
    Seconds(0.5);

    // The left blinker: its lamps go on and off, the right ones stay dark.
    Platform::GameObject* left = Find(root, {"Lights", "LightsTurnLeft"});
    Platform::GameObject* right = Find(root, {"Lights", "LightsTurnRight"});
    ASSERT_TRUE(left && right);
    EXPECT_FALSE(left->activeSelf());
    lights->ToggleLeftBlinker();
    int on = 0, off = 0, rightOn = 0;
    // 1.5 s of frames, each counted as lit or dark, so on and off add up to 150. More than 20 of
    // each means over 0.2 s in both states, which a lamp that is stuck cannot reach.
    for (int frame = 0; frame < 150; ++frame) {
        runner->RunFrame();
        (left->activeSelf() ? on : off) += 1;
        rightOn += right->activeSelf() ? 1 : 0;
    }
    EXPECT_GT(on, 20);
    EXPECT_GT(off, 20);
    EXPECT_EQ(rightOn, 0);
    // The second toggle switches the blinker off. The lamps must then be dark whatever part of the
    // blink they were in.
    lights->ToggleLeftBlinker();
    runner->RunFrames(2);
    EXPECT_FALSE(left->activeSelf());
    ASSERT_TRUE(lights->hasBeacons());

    // The headlights show the point lamps and the kit's beam, a live light.
    Platform::GameObject* front = Find(root, {"Lights", "Lights", "Front"});
    ASSERT_NE(front, nullptr);
    EXPECT_FALSE(front->activeSelf());
    lights->ToggleHeadlights();
    runner->RunFrame();
    // Checked through the hierarchy, because an inactive parent would keep the lamps dark even
    // with their own flag set.
    EXPECT_TRUE(front->activeInHierarchy());
    const Platform::Light* beam = Find(*front, {"Headlight"})->GetComponent<Platform::Light>();
    ASSERT_NE(beam, nullptr);
    EXPECT_NE(std::find(Platform::Light::all().begin(), Platform::Light::all().end(), beam),
              Platform::Light::all().end());

    // The vehicle camera reads the mod's anchors: the cockpit view sits on "CockpitAnchor".
    Platform::GameObject& view = Platform::GameObject::Create("Camera");
    view.AddComponent<Platform::Camera>();
    auto& camera = view.AddComponent<Bentfold::Gameplay::VehicleCamera>();
    camera.SetTarget(car);
    // One step from the starting mode has to land in the cockpit view; the assert stops the test
    // otherwise, as the positions below would mean nothing.
    camera.CycleMode();
    ASSERT_EQ(camera.mode, Bentfold::Gameplay::CameraMode::Cockpit);
    // The camera takes its place during a frame. The anchor is read only afterwards, so both
    // positions belong to the same moment even if the car has moved.
    runner->RunFrame();
    const Platform::Vec3 seat = Find(root, {"CockpitAnchor"})->transform().position();
    const Platform::Vec3 at = view.transform().position();
    EXPECT_NEAR(at.x, seat.x, 1e-3f);
    EXPECT_NEAR(at.y, seat.y, 1e-3f);
    EXPECT_NEAR(at.z, seat.z, 1e-3f);
}

// The player's tuning of the car, kept in the save, is applied by the factory:
// the second engine with the kit's sounds.
TEST_F(ModCarFactoryTest, TheSavedEngineChoiceIsApplied) {
    Bentfold::VehicleSave save;
    save.wheelSet = 0;
    // Engines count from 0, so 1 is the second. Its power of 140 differs from the 80 of the first,
    // so an ignored save would show at once.
    save.engine = 1;
    VehicleController* car = SpawnThroughFactory({0.0f, 0.5f, -150.0f}, &save);
    ASSERT_NE(car, nullptr);
    EXPECT_FLOAT_EQ(car->drivetrain().enginePower, 140.0f);
    auto* audio = car->gameObject().GetComponent<Bentfold::Vehicles::VehicleAudio>();
    EXPECT_EQ(audio->engineLoop(), Bentfold::Mods::ModKit::instance()->engineLoop);
    EXPECT_EQ(car->gameObject().GetComponent<Bentfold::Vehicles::VehicleTuning>()->engine(), 1);
}

TEST_F(ModCarFactoryTest, ACrashAtSixtyDentsTheFactorysModCar) {
    // Set down in front of the wall, at the x and z CrashAtSixty needs; its first second lets the
    // car settle from the factory's placement.
    VehicleController* car = SpawnThroughFactory({20.0f, 0.5f, -6.0f});
    ASSERT_NE(car, nullptr);
    auto* damage = car->gameObject().GetComponent<Bentfold::Vehicles::VehicleDamage>();
    ASSERT_NE(damage, nullptr);
    const int bent = CrashAtSixty(*car);
    // Counts links whose lasting deformation is over 0.005 in either direction, so flexing that
    // springs back is left out.
    EXPECT_GT(bent, 50);
    EXPECT_TRUE(damage->lightsBroken());
    ASSERT_NE(damage->engineSmoke(), nullptr);
    EXPECT_TRUE(damage->engineSmoke()->isPlaying()) << "the broken engine smokes";
    EXPECT_TRUE(car->gameObject().GetComponent<Bentfold::Vehicles::VehicleLights>()->broken())
        << "the lamps go dark with the crash";
}
