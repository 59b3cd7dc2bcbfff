/*
 * Checks that a car built from a JSON template has its vehicle components wired to the right child
 * objects and settings. Each test instantiates the template, looks parts up by name with Child,
 * then reads the components or drives them through their toggles and inputs over stepped frames.
 * The results are judged on the child objects themselves as well as on the components' getters, so
 * a reference to the wrong part shows up.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "VehicleRig.h"
#include "game/vehicles/VehicleComponentTypes.h"
#include "game/vehicles/audio/VehicleAudio.h"
#include "game/vehicles/bucket/VehicleBucket.h"
#include "game/vehicles/cockpit/SteeringWheelVisual.h"
#include "game/vehicles/cockpit/VehicleCameraAnchors.h"
#include "game/vehicles/lights/VehicleLights.h"
#include "platform/base/Log.h"
#include "platform/base/Quat.h"
#include "platform/files/Files.h"
#include "platform/scene/ObjectTree.h"

namespace VehicleTest {

using namespace Bentfold::Vehicles;

// The fixture template "VehicleParts": a car root with lamps, pop-up covers, camera anchors, a
// cockpit with its wheel and airbag, and a bucket on an arm, every part named by path.
class VehiclePartsTemplateTest : public VehicleRig {
protected:
    VehiclePartsTemplateTest() {
        Weightless();
        // Done in the constructor, so the types are registered before a test body instantiates the
        // template.
        VehicleComponentTypes::Register();
    }

    Platform::GameObject& Instantiate() {
        const std::string file = "templates/VehicleParts.json";
        const auto text = Platform::Files::ReadText(std::string(BENTFOLD_FIXTURES_DIR) + "/content/" + file);
        EXPECT_TRUE(text);
        m_tree = Platform::ObjectTree::ParseTemplate(text.value_or(""), file);
        EXPECT_TRUE(m_tree);
        Platform::LogCapture log;
        Platform::GameObject& car = m_tree->Instantiate({0.0f, 0.0f, 0.0f}, Platform::Quat::Identity());
        // Anything logged while the car is instantiated fails the test, with the logged text as
        // the message.
        for (const Platform::LogCapture::Line& line : log.lines()) ADD_FAILURE() << line.text;
        return car;
    }
    // Looks at direct children only and returns the first match, so deeper parts need nested
    // calls, as for the bucket under the arm. A missing name throws, which ends the test as a
    // failure.
    static Platform::GameObject& Child(Platform::GameObject& _parent, const std::string& _name) {
        for (Platform::GameObject* child : _parent.children())
            if (child->name == _name) return *child;
        throw std::runtime_error("no child " + _name);
    }

    std::optional<Platform::ObjectTree> m_tree;
};

TEST_F(VehiclePartsTemplateTest, TheCameraAnchorsAreFoundAndDefaultToTheCar) {
    Platform::GameObject& car = Instantiate();
    VehicleCameraAnchors* anchors = car.GetComponent<VehicleCameraAnchors>();
    ASSERT_NE(anchors, nullptr);
    EXPECT_EQ(&anchors->chasePivot(), &Child(car, "ChasePivot").transform());
    EXPECT_EQ(anchors->chaseDistance(), 9.5f);
    EXPECT_EQ(anchors->cockpit(), &Child(car, "Cockpit").transform());

    // A car that names none: its own transform, 7 m, no cockpit.
    VehicleCameraAnchors& plain = Platform::GameObject::Create("Plain").AddComponent<VehicleCameraAnchors>();
    EXPECT_EQ(&plain.chasePivot(), &plain.transform());
    EXPECT_EQ(plain.chaseDistance(), 7.0f);
    EXPECT_EQ(plain.cockpit(), nullptr);
    // Setup replaces the defaults just checked; the pivot may belong to another object than the
    // component's own.
    plain.Setup(&Child(car, "ChasePivot").transform(), 5.0f, nullptr);
    EXPECT_EQ(&plain.chasePivot(), &Child(car, "ChasePivot").transform());
}

TEST_F(VehiclePartsTemplateTest, LampsCoversCockpitBucketAndSoundReadTheirSettings) {
    Platform::GameObject& car = Instantiate();
    VehicleLights* lights = car.GetComponent<VehicleLights>();
    ASSERT_NE(lights, nullptr);
    EXPECT_TRUE(lights->hasBeacons());
    lights->ToggleBeacons();
    lights->ToggleHeadlights();
    EXPECT_TRUE(lights->popUpMoving()) << "the covers were read";
    // From -5 to 45 degrees at 1.2 a frame.
    for (int i = 0; i < 60 && lights->popUpMoving(); ++i) Steps(1);
    // The 50 degrees take 42 frames (50 / 1.2 = 41.7), within the loop's limit of 60. The switch
    // reads on only once the covers have finished moving.
    EXPECT_TRUE(lights->headlights());
    // One more frame lets the lamp objects follow the switch before they are checked.
    Steps(1);
    Platform::GameObject& cover = Child(car, "CoverR");
    EXPECT_LT(Platform::Angle(cover.transform().localRotation, Platform::Quat::Euler(45.0f, 0.0f, 0.0f)), 0.01f);
    EXPECT_TRUE(Child(car, "HeadL").activeSelf());
    EXPECT_TRUE(Child(car, "HeadR").activeSelf());
    Platform::GameObject& beacons = Child(car, "Beacons");
    // The halves take turns, so the check asks that exactly one is lit, whichever it is at this
    // frame.
    EXPECT_NE(Child(beacons, "Left").activeSelf(), Child(beacons, "Right").activeSelf());
    EXPECT_FALSE(Child(car, "Brake").activeSelf());

    Platform::GameObject& cockpit = Child(car, "Cockpit");
    Platform::GameObject& wheel = Child(cockpit, "SteeringWheel");
    EXPECT_FALSE(Child(wheel, "Airbag").activeSelf());
    EXPECT_LT(Platform::Angle(wheel.transform().localRotation, Platform::Quat::Identity()), 0.01f)
        << "turned by the car's controller, found above";

    VehicleBucket* bucket = car.GetComponent<VehicleBucket>();
    ASSERT_NE(bucket, nullptr);
    // Positive input turns the bucket towards negative angles: -40 is reached after 2 s, or 100
    // frames, and the other 50 show that it holds there.
    bucket->input = 1.0f;
    for (int i = 0; i < 150; ++i) Steps(1); // 3 s at 20 degrees a second, held at 40
    EXPECT_NEAR(bucket->angle(), -40.0f, 1e-3f);
    bucket->input = -1.0f;
    // The way back from -40 to the upper limit of 10 is 50 degrees, which takes 2.5 s, or 125 of
    // the 150 frames.
    for (int i = 0; i < 150; ++i) Steps(1);
    EXPECT_NEAR(bucket->angle(), 10.0f, 1e-3f);
    // The angle must also reach the bucket's own transform, as a rotation about its local x axis.
    EXPECT_LT(Platform::Angle(Child(Child(car, "Arm"), "Bucket").transform().localRotation,
                              Platform::Quat::Euler(10.0f, 0.0f, 0.0f)),
              0.01f);

    VehicleAudio* audio = car.GetComponent<VehicleAudio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->gearPitch(), (std::vector<float>{15.0f, 30.0f, 45.0f}));
    EXPECT_NE(audio->engineSource(), nullptr);
}

} // namespace VehicleTest
