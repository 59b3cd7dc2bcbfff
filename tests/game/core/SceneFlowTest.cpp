/*
 * Follows SceneFlow through scene loads by turning its started, progress and finished events into
 * one list of texts. A case asks for a load, lets the headless runner play some frames and
 * compares the list. A garage load closes by itself, while a gameplay load gives the scene the
 * first 0.3 of the bar and stays open until CompleteLoading. A load that fails is closed as well,
 * so that the next one can start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/core/services/SceneFlow.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Scenes.h"

using namespace Bentfold;

namespace {

class Host : public Platform::Component {};

// A host kept across loads, as the boot object is, and every event as text.
class SceneFlowTest : public ::testing::Test {
protected:
    // Declared before m_flow and so destroyed after it, as is the events list that the listeners
    // write to.
    Platform::HeadlessRunner runner;
    std::vector<std::string> events;
    SceneFlow* flow = nullptr;

    void SetUp() override {
        Platform::Folder::Content().SetPath(std::string(BENTFOLD_GAME_FIXTURES) + "/content");
        Platform::GameObject& boot = Platform::GameObject::Create("Boot");
        // The flow hangs on a component of this object, which has to outlive the scene a load
        // replaces.
        Platform::Scenes::KeepAcrossLoads(boot);
        m_flow = std::make_unique<SceneFlow>(&boot.AddComponent<Host>());
        flow = m_flow.get();
        flow->loadingStarted.Add([this] { events.push_back("started"); });
        // to_string gives six decimals, and the first four characters keep two of them: 0.65 is
        // "0.650000" and becomes "0.65".
        flow->loadingProgress.Add([this](float _p) { events.push_back(std::to_string(_p).substr(0, 4)); });
        flow->loadingFinished.Add([this] { events.push_back("finished"); });
    }

    void Frames(int _count) { runner.RunFrames(_count); }

private:
    std::unique_ptr<SceneFlow> m_flow;
};

} // namespace

TEST_F(SceneFlowTest, AGarageLoadCompletesByItself) {
    flow->LoadGarage();
    EXPECT_TRUE(flow->loading());
    // Both events come from inside the call, before a frame has run.
    EXPECT_EQ(events, (std::vector<std::string>{"started", "0.00"}));
    Frames(6);
    EXPECT_FALSE(flow->loading());
    // The shortest possible run is started, 0.00, 1.00, finished; the check also guards the index
    // below.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[events.size() - 2], "1.00");
    EXPECT_EQ(events.back(), "finished");
    // Every value in between is the scene's own progress, times 1.
    for (size_t i = 2; i + 2 < events.size(); ++i) EXPECT_LT(std::stof(events[i]), 1.0f) << events[i];
    EXPECT_EQ(Platform::Scenes::activeScene().name(), "Garage");
}

TEST_F(SceneFlowTest, AGameplayLoadStaysOpenForTheSession) {
    flow->LoadGameplay();
    flow->LoadGameplay(); // the same frame: one load, one start
    Frames(6);
    EXPECT_TRUE(flow->loading());
    EXPECT_EQ(std::count(events.begin(), events.end(), "started"), 1);
    // Starts at 1 to step over "started". stof throws on text that is no number, so a "finished"
    // here would fail the test too.
    for (size_t i = 1; i < events.size(); ++i) EXPECT_LE(std::stof(events[i]), 0.3f) << events[i];
    events.clear();
    flow->ReportProgress(0.5f);
    flow->ReportProgress(-1.0f);
    flow->ReportProgress(2.0f);
    flow->LoadGarage(); // ignored while open
    flow->CompleteLoading();
    flow->CompleteLoading(); // idle: nothing
    // Reported values fill the 0.7 left after the scene: 0.3 + 0.5 * 0.7 = 0.65. -1 is held to 0
    // and gives 0.30, so the bar may step back; 2 is held to 1. The second 1.00 comes from
    // CompleteLoading.
    EXPECT_EQ(events, (std::vector<std::string>{"0.65", "0.30", "1.00", "1.00", "finished"}));
    EXPECT_EQ(Platform::Scenes::activeScene().name(), "Gameplay");
}

TEST_F(SceneFlowTest, AFailedSceneLoadIsLoggedAndClosed) {
    Platform::LogCapture capture;
    flow->Load("Nowhere", true);
    Frames(6);
    EXPECT_FALSE(flow->loading());
    EXPECT_TRUE(capture.Contains("[SceneFlow] could not load the scene \"Nowhere\""));
    EXPECT_EQ(events.back(), "finished");
    flow->LoadGarage(); // the next load goes ahead
    EXPECT_TRUE(flow->loading());
}
