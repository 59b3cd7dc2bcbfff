#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "game/core/services/GameServices.h"
#include "game/gameplay/profile/PlayerProfile.h"
#include "game/gameplay/stage/GarageSpot.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/data/IRuntimeVehicleSource.h"
#include "platform/audio/AudioSource.h"
#include "platform/base/Log.h"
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
    Platform::Ptr<GameObject> built;

    Platform::Routine Build(Platform::Transform& _parent, Platform::Vec3 _position, Platform::Quat _rotation,
                            std::function<void(GameObject*)> _done) override {
        co_await Platform::NextFrame{};
        GameObject& car = GameObject::Create("Noisy");
        car.SetParent(&_parent.gameObject(), false);
        car.transform().setPosition(_position);
        car.transform().setRotation(_rotation);
        auto& controller = car.AddComponent<VehicleController>();
        controller.Configure(nullptr, nullptr, true);
        controller.controlled = true;
        GameObject& horn = GameObject::Create("Horn");
        horn.SetParent(&car, false);
        horn.SetActive(false);
        horn.AddComponent<Platform::AudioSource>();
        built = &car;
        co_await Platform::NextFrame{};
        _done(&car);
    }
};

// The garage as the player reaches it: booted, with the default car on its spot.
class GarageSpotTest : public GameplayTest::Fixture {
protected:
    std::unique_ptr<Platform::HeadlessRunner> runner;
    std::shared_ptr<NoisyCar> source = std::make_shared<NoisyCar>();
    Vehicles::VehicleDefinition noisy;

    void SetUp() override {
        Fixture::SetUp();
        GameplayTest::RegisterComponentTypes();
        runner = std::make_unique<Platform::HeadlessRunner>(0.02);
        noisy.id = "mod.noisy";
        noisy.configurations = {{"code", "Code", "", "", source}};
    }

    void TearDown() override {
        runner.reset();
        Fixture::TearDown();
    }

    static GarageSpot* Spot() {
        auto spots = Platform::Scenes::FindObjectsOfType<GarageSpot>();
        return spots.empty() ? nullptr : spots[0];
    }

    static size_t Cars() { return Platform::Scenes::FindObjectsOfType<VehicleController>().size(); }
};

} // namespace

TEST_F(GarageSpotTest, TheGarageShowsTheSelectedCarOnItsSpotSilentAndNotDriven) {
    Platform::LogCapture capture;
    Platform::SceneManager::LoadSceneAsync("Boot");
    runner->RunFrames(20);
    ASSERT_EQ(Platform::Scenes::activeScene().name(), "Garage");
    GarageSpot* spot = Spot();
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->vehicle(), nullptr);
    GameObject& car = spot->vehicle()->gameObject();
    EXPECT_EQ(car.name, "direda_zizi_hatchback");
    EXPECT_EQ(Cars(), 1u);
    EXPECT_FALSE(spot->vehicle()->controlled);
    // Set down on the floor near the spot, turned as the spot is.
    EXPECT_NEAR(car.transform().position().x, spot->transform().position().x, 0.05f);
    EXPECT_NEAR(car.transform().position().z, spot->transform().position().z, 0.05f);
    EXPECT_GT(Platform::Dot(car.transform().forward(), spot->transform().forward()), 0.99f);
    // It comes to rest on the garage floor (its origin is on the ground under the car).
    runner->RunFrames(100);
    EXPECT_NEAR(car.transform().position().y, 0.0f, 0.15f);
    EXPECT_EQ(capture.Count(Platform::LogLevel::Error), 0);
}

TEST_F(GarageSpotTest, OnlyTheLatestRequestsCarStaysAndAnOlderOneIsDestroyed) {
    Platform::SceneManager::LoadSceneAsync("Boot");
    runner->RunFrames(20);
    GarageSpot* spot = Spot();
    ASSERT_NE(spot, nullptr);
    PlayerProfile* profile = GameServices::Get<PlayerProfile>();
    std::vector<VehicleController*> shown;
    spot->vehicleShown.Add([&](VehicleController* _car) { shown.push_back(_car); });

    // Two requests in one frame: the mod car is built, but it comes for the older request.
    spot->Show(&noisy, &noisy.configurations[0], nullptr);
    const Vehicles::VehicleDefinition* zizi = profile->selectedVehicle();
    spot->Show(zizi, profile->selectedConfiguration(), profile->GetSave(zizi));
    EXPECT_EQ(spot->vehicle(), nullptr); // the shown car went at once
    runner->RunFrames(10);
    EXPECT_EQ(source->built.get(), nullptr);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(spot->vehicle(), nullptr);
    EXPECT_EQ(shown[0], spot->vehicle());
    EXPECT_EQ(spot->vehicle()->gameObject().name, "direda_zizi_hatchback");
    EXPECT_EQ(Cars(), 1u);

    // The car that is shown never makes a sound and never drives.
    spot->Show(&noisy, &noisy.configurations[0], nullptr);
    runner->RunFrames(10);
    ASSERT_NE(spot->vehicle(), nullptr);
    EXPECT_EQ(&spot->vehicle()->gameObject(), source->built.get());
    EXPECT_FALSE(spot->vehicle()->controlled);
    const auto sources = spot->vehicle()->gameObject().GetComponentsInChildren<Platform::AudioSource>(true);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_TRUE(sources[0]->mute);
    EXPECT_EQ(Cars(), 1u);
}
