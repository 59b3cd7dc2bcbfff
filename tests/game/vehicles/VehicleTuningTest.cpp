#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/vehicles/IEngineSounds.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/VehicleController.h"
#include "game/vehicles/tuning/VehicleTuning.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/ObjectTree.h"
#include "platform/scene/Scenes.h"

using namespace Bentfold::Vehicles;
using Platform::AudioClip;
using Platform::GameObject;

namespace {

// Stands in for the car's audio: remembers the clips it was given last.
class RecordingSounds : public Platform::Component, public IEngineSounds {
public:
    std::shared_ptr<AudioClip> loop, start, stop;
    // Counts the calls, because handing over the same clips again would not show in the pointers.
    int calls = 0;

    void SetEngineClips(std::shared_ptr<AudioClip> _loop, std::shared_ptr<AudioClip> _start,
                        std::shared_ptr<AudioClip> _stop) override {
        loop = std::move(_loop);
        start = std::move(_start);
        stop = std::move(_stop);
        ++calls;
    }
};

std::shared_ptr<AudioClip> Clip(const std::string& _name) {
    return AudioClip::LoadWav(std::string(BENTFOLD_CONTENT_DIR) + "/resources/Audio/Engines/" + _name + ".wav");
}

// A car with a controller, engine sounds, two named wheel sets and an unnamed third, and
// two engines; the tuning is set up on an inactive car, so nothing is applied before Awake.
class VehicleTuningTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared. The runner comes first, and the car comes
    // before the wheel sets because Child attaches each new object to it.
    Platform::HeadlessRunner runner{0.02};
    GameObject& car = GameObject::Create("Car");
    GameObject& road = Child("Road");
    GameObject& offroad = Child("Offroad");
    GameObject& third = Child("");
    VehicleController& controller = car.AddComponent<VehicleController>();
    RecordingSounds& sounds = car.AddComponent<RecordingSounds>();
    VehicleTuning& tuning = car.AddComponent<VehicleTuning>();
    std::shared_ptr<AudioClip> v8Loop = Clip("V8/Loop"), v8Start = Clip("V8/Start");
    std::shared_ptr<AudioClip> petrolLoop = Clip("Petrol4/Loop"), petrolStop = Clip("Petrol4/Stop");

    GameObject& Child(const std::string& _name) {
        GameObject& child = GameObject::Create(_name);
        child.SetParent(&car, false);
        return child;
    }

    void SetUp() override {
        // A clip that failed to load would be null and could pass for one left out on purpose, so
        // the fixture stops here.
        ASSERT_TRUE(v8Loop && v8Start && petrolLoop && petrolStop);
        // Each engine lacks one clip, the first its start and the second its stop, so the tests
        // can see a null being passed on.
        tuning.Setup({&road, &offroad, &third},
                     {EngineOption{"Petrol 4", 60.0f, petrolLoop, nullptr, petrolStop},
                      EngineOption{"V8", 140.0f, v8Loop, v8Start, nullptr}},
                     0, 0);
    }

    // In the order of the wheel set indices, so element i tells whether set i is on.
    std::vector<bool> Active() const { return {road.activeSelf(), offroad.activeSelf(), third.activeSelf()}; }
};

} // namespace

TEST_F(VehicleTuningTest, ApplySwitchesTheWheelSetAndPassesTheEngineOn) {
    tuning.Apply(1, 1);
    EXPECT_EQ(tuning.wheelSet(), 1);
    EXPECT_EQ(tuning.engine(), 1);
    EXPECT_EQ(Active(), (std::vector<bool>{false, true, false}));
    EXPECT_FLOAT_EQ(controller.drivetrain().enginePower, 140.0f);
    EXPECT_EQ(sounds.loop, v8Loop);
    EXPECT_EQ(sounds.start, v8Start);
    EXPECT_EQ(sounds.stop, nullptr); // the audio keeps its own stop sound

    tuning.Apply(2, 0);
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, true}));
    EXPECT_FLOAT_EQ(controller.drivetrain().enginePower, 60.0f);
    EXPECT_EQ(sounds.loop, petrolLoop);
    EXPECT_EQ(sounds.stop, petrolStop);
}

TEST_F(VehicleTuningTest, IndicesOutsideTheListsKeepTheChoiceWhichIsAppliedAgain) {
    tuning.Apply(1, 1);
    // Puts the wheels and the power out of line with the choice by hand. Otherwise applying the
    // choice again would change nothing the test could see.
    offroad.SetActive(false);
    road.SetActive(true);
    controller.SetEnginePower(10.0f);
    const int calls = sounds.calls;

    // One index is below its list and the other past its end. Both choices stay at 1, yet they are
    // carried out in full: the power goes from 10 back to 140 and the sounds get one more call.
    tuning.Apply(-1, 5);
    EXPECT_EQ(tuning.wheelSet(), 1);
    EXPECT_EQ(tuning.engine(), 1);
    EXPECT_EQ(Active(), (std::vector<bool>{false, true, false}));
    EXPECT_FLOAT_EQ(controller.drivetrain().enginePower, 140.0f);
    EXPECT_EQ(sounds.calls, calls + 1);
    EXPECT_EQ(sounds.loop, v8Loop);
}

TEST_F(VehicleTuningTest, NamesAndEnginesByIndex) {
    EXPECT_EQ(tuning.wheelSetCount(), 3);
    EXPECT_EQ(tuning.engineCount(), 2);
    EXPECT_EQ(tuning.GetWheelSetName(0), "Road");
    EXPECT_EQ(tuning.GetWheelSetName(1), "Offroad");
    // The substitute name is the index plus one, and it is also given for an index past the end of
    // the list: 7 gives #8.
    EXPECT_EQ(tuning.GetWheelSetName(2), "#3");
    EXPECT_EQ(tuning.GetWheelSetName(7), "#8");
    ASSERT_TRUE(tuning.GetEngine(1));
    EXPECT_EQ(tuning.GetEngine(1)->displayName, "V8");
    EXPECT_FALSE(tuning.GetEngine(2));
    EXPECT_FALSE(tuning.GetEngine(-1));

    // A set that is gone has no name and is skipped when switching.
    tuning.Setup({&road, nullptr}, {}, 0, 0);
    EXPECT_EQ(tuning.GetWheelSetName(1), "#2");
    // The choice moves to the missing set and the other set is still switched off, so the car is
    // left with no listed set active.
    tuning.Apply(1, 0);
    EXPECT_EQ(tuning.wheelSet(), 1);
    EXPECT_FALSE(road.activeSelf());
}

TEST_F(VehicleTuningTest, SetupAppliesNothingAndTheCarWithoutEnginesKeepsItsPower) {
    // The fixture chose set 0, but all three are still on: Setup alone switches nothing.
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(sounds.calls, 0);
    // The new lists replace the old ones. The third object is no longer a wheel set, so Apply
    // leaves it active, and with no engines the engine choice of 1 becomes 0.
    tuning.Setup({&road, &offroad}, {}, 1, 1);
    tuning.Apply(1, 1);
    EXPECT_EQ(tuning.engine(), 0);
    EXPECT_EQ(Active(), (std::vector<bool>{false, true, true}));
    EXPECT_FLOAT_EQ(controller.drivetrain().enginePower, VehicleController::Drivetrain{}.enginePower);
    EXPECT_EQ(sounds.calls, 0);
}

TEST(VehicleTuningTemplate, ATemplateNamesItsSetsAndEnginesAndItsChoiceIsAppliedAtCreation) {
    Platform::HeadlessRunner runner{0.02};
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    // The types must be registered before the template is parsed, as the text refers to them by
    // name.
    VehicleComponentTypes::Register();
    // Starts before the template is read, so that the message about the missing stop clip is
    // caught.
    Platform::LogCapture capture;
    // The controller's own power of 80 differs from both engines, so the 140 at the end can only
    // come from the tuning. One display name is given for two wheel sets, and the V8's stop clip
    // names a sound that does not exist.
    const char* text = R"({"name": "Car", "components": [
        {"type": "VehicleController", "m_drivetrain": {"enginePower": 80}},
        {"type": "VehicleTuning", "m_wheelSets": ["Road", "Offroad"], "m_wheelSetNames": ["Road tyres"],
         "m_engines": [{"displayName": "Petrol 4", "power": 60, "loop": "Audio/Engines/Petrol4/Loop"},
                       {"displayName": "V8", "power": 140, "loop": "Audio/Engines/V8/Loop",
                        "start": "Audio/Engines/V8/Start", "stop": "Audio/Engines/V8/None"}],
         "m_wheelSet": 1, "m_engine": 1}],
      "children": [{"name": "Road"}, {"name": "Offroad"}]})";
    auto tree = Platform::ObjectTree::ParseTemplate(text, "templates/Car.json");
    ASSERT_TRUE(tree);
    GameObject& car = tree->Instantiate({0, 0, 0}, Platform::Quat::Identity());
    const VehicleTuning* tuning = car.GetComponent<VehicleTuning>();
    ASSERT_NE(tuning, nullptr);
    EXPECT_EQ(tuning->wheelSetCount(), 2);
    EXPECT_EQ(tuning->GetWheelSetName(0), "Road tyres");
    // With a list of names that is too short, the number is used and not the name of the object,
    // "Offroad".
    EXPECT_EQ(tuning->GetWheelSetName(1), "#2");
    ASSERT_TRUE(tuning->GetEngine(1));
    EXPECT_FLOAT_EQ(tuning->GetEngine(1)->power, 140.0f);
    EXPECT_NE(tuning->GetEngine(1)->loop, nullptr);
    EXPECT_NE(tuning->GetEngine(1)->start, nullptr);
    // Null for a clip that was named but not found, just as for one left out, like the first
    // engine's start; the logged message tells the two apart.
    EXPECT_EQ(tuning->GetEngine(1)->stop, nullptr);
    EXPECT_EQ(tuning->GetEngine(0)->start, nullptr);
    EXPECT_TRUE(capture.Contains("names no sound \"Audio/Engines/V8/None\""));

    // No step was run and Apply was not called: creating the car was enough to put set 1 and
    // engine 1 into effect.
    EXPECT_FALSE(car.children()[0]->activeSelf());
    EXPECT_TRUE(car.children()[1]->activeSelf());
    EXPECT_FLOAT_EQ(car.GetComponent<VehicleController>()->drivetrain().enginePower, 140.0f);
}
