/*
 * Loads and unloads scenes from the fixture JSON files and checks what exists at each stage.
 * Requests go to SceneManager, which works only while a HeadlessRunner steps frames, so the tests
 * ask first, run frames until the operation is done, and then look at its result. The SceneFiles
 * fixture listens to the sceneLoaded event and copies the roots and the journal at that moment,
 * which lets a test tell what happened before the notice from what happened after it. The
 * parameterised cases cover loads that must fail without disturbing the scenes already there, and
 * the last test covers a load interrupted by the end of its runner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ExpectMaths.h"
#include "../FileComponents.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"

using namespace Platform;
using namespace FileTest;
using PlatformTest::ExpectNear;
using PlatformTest::ExpectSameRotation;

namespace {

using Names = std::vector<std::string>;

Names RootNames(Scene _scene) {
    Names names;
    for (GameObject* root : _scene.rootObjects()) names.push_back(root->name);
    return names;
}

// Uses at(), so a child missing from the fixture file throws instead of reading past the end of
// the list.
GameObject& Child(GameObject& _object, std::size_t _index) { return *_object.children().at(_index); }

// Records every scene-loaded notice as "name:mode" with the root names at the time.
class SceneFiles : public testing::Test {
protected:
    // The content folder is set before a test can ask for a scene, since names are looked up in
    // it.
    void SetUp() override {
        UseFixtureContent();
        m_token = SceneManager::sceneLoaded.Add([this](Scene _scene, LoadSceneMode _mode) {
            notices.push_back(_scene.name() + (_mode == LoadSceneMode::Single ? ":single" : ":additive"));
            noticeRoots.push_back(RootNames(_scene));
            // A copy, because the journal keeps growing: Start entries written by later frames
            // must not show up in what the notice saw.
            journalAtNotice = Journal();
        });
    }
    // The listener captures this, so it has to go before the fixture is destroyed.
    void TearDown() override { SceneManager::sceneLoaded.Remove(m_token); }

    // Runs frames until the load is over and gives the scene. A failed load is reported with the
    // scene's name but does not stop the test. Tests that need the operation itself, for its
    // progress or its later state, call LoadSceneAsync directly.
    Scene Load(const std::string& _name, LoadSceneMode _mode = LoadSceneMode::Single) {
        auto load = SceneManager::LoadSceneAsync(_name, _mode);
        RunUntilDone(runner, *load);
        EXPECT_TRUE(load->isDone() && !load->failed()) << _name;
        return load->scene();
    }

    HeadlessRunner runner;
    Names notices;
    // Runs parallel to notices: entry i holds the root names seen when notice i arrived.
    std::vector<Names> noticeRoots;
    std::vector<std::string> journalAtNotice;

private:
    // Identifies the listener so that TearDown removes this one and no other.
    Event<Scene, LoadSceneMode>::Token m_token = 0;
};

} // namespace

// Follows one load from the file's values to the first Start. The fixture file mixes good settings
// with wrong ones, so the same load shows both that values arrive and that each mistake costs only
// its own setting.
TEST_F(SceneFiles, ComponentsGetTheirSettingsAndReferencesBeforeTheyWakeInExecutionOrder) {
    LogCapture capture;
    auto load = SceneManager::LoadSceneAsync("Garage");
    EXPECT_EQ(RunUntilDone(runner, *load), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    ASSERT_FALSE(load->failed());
    Scene garage = load->scene();
    EXPECT_EQ(garage.name(), "Garage");
    EXPECT_EQ(Scenes::activeScene(), garage);
    EXPECT_EQ(RootNames(garage), (Names{"Stage", "Camera", "Parked", "Mystery"}));

    GameObject& stage = *garage.FindRoot("Stage");
    GameObject& car = Child(stage, 0);
    GameObject& body = Child(car, 0);
    GameObject& camera = *garage.FindRoot("Camera");
    EXPECT_EQ(stage.layer(), 3);
    ExpectNear(stage.transform().localPosition, {1.0f, 2.0f, 3.0f});
    ExpectSameRotation(stage.transform().localRotation, Quat::Euler(0.0f, 90.0f, 0.0f));
    ExpectNear(car.transform().localScale, {2.0f, 2.0f, 2.0f});
    ExpectNear(body.transform().position(), stage.transform().position()); // children keep their local poses
    EXPECT_EQ(camera.layer(), 0);                                          // 40 is refused
    EXPECT_FALSE(garage.FindRoot("Parked")->activeSelf());

    // The good settings: each differs from the default where one is written in the file, and
    // clockwise is left out of it.
    const Turntable& table = *stage.GetComponent<Turntable>();
    EXPECT_EQ(table.label, "stage");
    EXPECT_EQ(table.speed, 45.5f);
    EXPECT_EQ(table.laps, 3);
    EXPECT_TRUE(table.clockwise); // missing: keeps its default
    ExpectNear(table.axis, {0.0f, 0.0f, 1.0f});
    // A reference may name a game object, a component on another root or a transform. The last
    // mark points back to the stage itself, so references can lead up the tree as well as down.
    EXPECT_EQ(table.target.get(), &body);
    EXPECT_EQ(table.camera.get(), camera.GetComponent<EarlyProbe>());
    // Stops the test on a wrong size, because the lines below index the three marks.
    ASSERT_EQ(table.marks.size(), 3u);
    EXPECT_EQ(table.marks[0].get(), &car.transform());
    EXPECT_EQ(table.marks[1].get(), &body.transform());
    EXPECT_EQ(table.marks[2].get(), &stage.transform());
    EXPECT_EQ(table.music, "resources/GarageMusic");
    // Recorded during Awake: the reference was already resolved then, although its target comes
    // later in the file's tree.
    EXPECT_TRUE(table.targetAtAwake);

    // Wrong kinds keep the defaults and say where they are.
    const Turntable& bodyTable = *body.GetComponent<Turntable>();
    EXPECT_EQ(bodyTable.speed, 30.0f);
    EXPECT_EQ(bodyTable.laps, 1);
    EXPECT_FALSE(bodyTable.target);
    EXPECT_TRUE(
        capture.Contains(R"([Scene] scenes/Garage.json: Stage/Car/Body (Turntable): "speed" should be a number)"));
    EXPECT_TRUE(capture.Contains(R"(Stage/Car/Body (Turntable): "laps" should be a whole number)"));
    EXPECT_TRUE(capture.Contains(R"("target" names no object of the file at "../../Nowhere")"));
    EXPECT_TRUE(capture.Contains(R"([Scene] scenes/Garage.json: Camera: "layer" should be 0 to 31)"));
    EXPECT_TRUE(capture.Contains(R"([Scene] scenes/Garage.json: Mystery: no component type "NoSuchComponent")"));
    EXPECT_FALSE(capture.Contains("notASetting")); // unknown keys are ignored
    // One for each of the five texts above: speed, laps, target, layer and the component type. A
    // sixth would mean that something else in the file was disliked.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 5);
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);

    // Every setting first, then creation in execution order; the inactive object's component waits.
    EXPECT_EQ(journalAtNotice, (Names{"stage.ReadSettings", "body.ReadSettings", "camera.ReadSettings",
                                      "parked.ReadSettings", "camera.Awake", "stage.Awake", "body.Awake"}));
    EXPECT_EQ(notices, (Names{"Garage:single"}));
    EXPECT_EQ(noticeRoots, (std::vector<Names>{{"Stage", "Camera", "Parked", "Mystery"}}));
    runner.RunFrame();
    EXPECT_EQ(Journal().back(), "body.Start");
}

TEST_F(SceneFiles, AdditiveLoadsKeepTheActiveSceneAndUnloadingLeavesTheOthers) {
    Scene garage = Load("Garage");
    // Keeps the operation instead of using Load, since its scene handle is checked again after the
    // unload.
    auto load = SceneManager::LoadSceneAsync("Polygon", LoadSceneMode::Additive);
    EXPECT_EQ(RunUntilDone(runner, *load), (std::vector<float>{0.0f, 0.5f, 1.0f}));
    Scene polygon = load->scene();
    EXPECT_EQ(notices, (Names{"Garage:single", "Polygon:additive"}));
    EXPECT_EQ(noticeRoots[1], (Names{"SpawnPoint", "Ramp", "SpawnPoint"}));
    // Reached by index because two roots are called SpawnPoint and FindRoot gives only the first.
    ExpectNear(polygon.rootObjects()[2]->transform().position(), {5.0f, 1.0f, 5.0f});
    EXPECT_EQ(Scenes::activeScene(), garage);
    EXPECT_EQ(Scenes::loadedScenes(), (std::vector<Scene>{garage, polygon}));

    // Makes the scene about to go the active one, so that the unload has to hand that role back to
    // the garage.
    EXPECT_TRUE(Scenes::SetActiveScene(polygon));
    // Ptr turns false once its object is destroyed, so it can be tested after the unload where a
    // plain pointer would dangle.
    Ptr<GameObject> ramp = polygon.FindRoot("Ramp");
    auto unload = SceneManager::UnloadSceneAsync(polygon);
    EXPECT_TRUE(polygon.IsValid()); // its turn comes in the next frame
    RunUntilDone(runner, *unload);
    EXPECT_FALSE(unload->failed());
    EXPECT_FALSE(polygon.IsValid());
    EXPECT_FALSE(load->scene().IsValid());
    EXPECT_FALSE(ramp);
    EXPECT_EQ(Scenes::activeScene(), garage);
    EXPECT_EQ(Scenes::loadedScenes(), (std::vector<Scene>{garage}));

    LogCapture capture;
    // The handle is stale by now. The operation still finishes, as failed and with a logged
    // message, so a caller waiting on it is not stuck.
    auto again = SceneManager::UnloadSceneAsync(polygon);
    RunUntilDone(runner, *again);
    EXPECT_TRUE(again->failed());
    EXPECT_TRUE(capture.Contains("[Scene] a scene that is not loaded cannot be unloaded"));
}

TEST_F(SceneFiles, ASingleLoadReplacesTheLoadedScenesButNotTheKeptObjects) {
    Scene garage = Load("Garage");
    Scene polygon = Load("Polygon", LoadSceneMode::Additive);
    GameObject& services = GameObject::Create("services", garage);
    // Takes the object out of the garage, which is why it survives the garage's unloading below.
    Scenes::KeepAcrossLoads(services);
    Ptr<GameObject> stage = garage.FindRoot("Stage");

    Scene empty = Load("Empty");
    EXPECT_FALSE(garage.IsValid());
    EXPECT_FALSE(polygon.IsValid());
    EXPECT_FALSE(stage);
    EXPECT_FALSE(services.destroyed());
    EXPECT_EQ(Scenes::loadedScenes(), (std::vector<Scene>{empty}));
    EXPECT_EQ(Scenes::activeScene(), empty);
    // The kept object is not moved into the new scene, so an empty file gives a scene without
    // roots.
    EXPECT_TRUE(empty.rootObjects().empty());
    EXPECT_EQ(notices, (Names{"Garage:single", "Polygon:additive", "Empty:single"}));
}

// Asks for three loads before running a frame, so that they have to queue.
TEST_F(SceneFiles, OperationsRunOneAfterAnotherInTheOrderAskedFor) {
    auto garage = SceneManager::LoadSceneAsync("Garage");
    auto polygon = SceneManager::LoadSceneAsync("Polygon", LoadSceneMode::Additive);
    auto empty = SceneManager::LoadSceneAsync("Empty", LoadSceneMode::Additive);
    std::vector<bool> polygonWaited;
    // The frame limit ends the loop if an operation never finishes; the checks below then fail
    // instead of the test hanging.
    while (!empty->isDone() && Time::frameCount() < 20) {
        runner.RunFrame();
        // Nothing of a later load happens before the earlier one is done.
        polygonWaited.push_back(garage->isDone() || polygon->progress() == 0.0f);
    }
    EXPECT_EQ(notices, (Names{"Garage:single", "Polygon:additive", "Empty:additive"}));
    // Compares against a list of the same length filled with true, so a failure shows the frame in
    // which the later load started too early.
    EXPECT_EQ(polygonWaited, std::vector<bool>(polygonWaited.size(), true));
    // The single load set the active scene and the two additive ones after it left that alone.
    EXPECT_EQ(Scenes::activeScene(), garage->scene());
    EXPECT_EQ(Scenes::loadedScenes().size(), 3u);
}

namespace {

struct FailureCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* scene;
    // Needs to be only a part of a logged line.
    const char* error;
};

class SceneFileFailures : public testing::TestWithParam<FailureCase> {};

} // namespace

TEST_P(SceneFileFailures, FailTheLoadWithAnErrorAndBuildNothing) {
    const FailureCase& c = GetParam();
    UseFixtureContent();
    HeadlessRunner runner;
    int notices = 0;
    SceneManager::sceneLoaded.Add([&](Scene, LoadSceneMode) { ++notices; });
    // Gives the failing single load something it could wrongly unload.
    Scene before = Scenes::CreateScene("Before");
    LogCapture capture;
    auto load = SceneManager::LoadSceneAsync(c.scene);
    RunUntilDone(runner, *load);
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(load->scene().IsValid());
    EXPECT_TRUE(capture.Contains(c.error)) << capture.lines().front().text;
    EXPECT_EQ(Scenes::loadedScenes(), (std::vector<Scene>{before})); // a failed single load unloads nothing
    EXPECT_EQ(notices, 0);

    // A failed operation must leave the queue, or this load would never get its turn.
    auto next = SceneManager::LoadSceneAsync("Empty");
    RunUntilDone(runner, *next);
    EXPECT_FALSE(next->failed());
}

// The cases fail at different points: no such file, a malformed object inside valid JSON, a name
// that climbs out of the folder, and text that is no JSON object. The climbing name would lead
// back to the real Garage file if it were simply joined to the scenes folder, yet it is answered
// like an unknown scene.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneFileFailures,
    testing::Values(FailureCase{"Missing", "NoSuchScene", "[Scene] there is no scene \"NoSuchScene\""},
                    FailureCase{"Broken", "Broken",
                                "[Scene] scenes/Broken.json: Bad has \"children\" that are not an array"},
                    FailureCase{"OutsideTheFolder", "../scenes/Garage", "there is no scene \"../scenes/Garage\""},
                    FailureCase{"NotJson", "Garbage", "[Scene] scenes/Garbage.json: the file is not a JSON object"}),
    [](const testing::TestParamInfo<FailureCase>& _info) { return std::string(_info.param.name); });

TEST(SceneFilesAtQuit, ALoadCutOffByQuittingFailsAndHoldsUpNoOther) {
    UseFixtureContent();
    // Declared outside the block so that the operation can still be asked after its runner is
    // gone.
    std::shared_ptr<SceneLoad> cut;
    {
        HeadlessRunner runner;
        cut = SceneManager::LoadSceneAsync("Garage");
        // One frame is too few to finish the load, so the runner ends with it under way.
        runner.RunFrame();
    }
    EXPECT_TRUE(cut->failed());
    HeadlessRunner runner;
    // A new runner must be able to load at once: the cut-off operation may not stay at the head of
    // the queue.
    auto next = SceneManager::LoadSceneAsync("Empty");
    RunUntilDone(runner, *next);
    EXPECT_TRUE(next->isDone());
    EXPECT_FALSE(next->failed());
}
