/*
 * Checks frame by frame when the loading screen appears, how its bar glides toward the reported
 * progress, and when it fades and leaves the display. The scene flow raises start, progress and
 * finish events, which the tests trigger through real loads or raise directly. Frames moves the
 * game loop and the UI clock on together, so the bar's speed and the delayed hiding can be checked
 * against each other. The setup order matters: the flow is registered and the panel set before the
 * screen is added.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "UiTestSupport.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/ui/kit/IconSprites.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/loading/LoadingScreen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/scene/Scenes.h"
#include "platform/ui/scene/UiDocument.h"

using namespace Bentfold;
using namespace Bentfold::UI;
using Platform::Ui::Display;

namespace {

// Has no behaviour of its own; it gives the scene flow a component on the boot object.
class Host : public Platform::Component {};

// The boot object with its scene flow, and the loading screen's document object, over the game's
// test scenes "Garage" and "Gameplay"; the UI clock follows the frames.
class Loading : public UiTest::Screen {
protected:
    std::unique_ptr<Platform::HeadlessRunner> runner;
    std::unique_ptr<SceneFlow> flow;
    // Both pointers are borrowed from the scene, so they must not be used once the object is
    // destroyed.
    LoadingScreen* screen = nullptr;
    Platform::GameObject* object = nullptr;

    void SetUp() override {
        UiTest::Screen::SetUp();
        // Has to run before the content path changes below, or the first read would look in the
        // test folder.
        IconSprites::Get(Icons::Light); // the sprites come from the game's content, read once
        runner = std::make_unique<Platform::HeadlessRunner>();
        Platform::Folder::Content().SetPath(std::string(BENTFOLD_GAME_FIXTURES) + "/content");
        GameServices::Clear();
        Platform::GameObject& boot = Platform::GameObject::Create("Boot");
        // The flow holds a pointer to this object's Host, so the object must survive the scene
        // loads the flow makes.
        Platform::Scenes::KeepAcrossLoads(boot);
        flow = std::make_unique<SceneFlow>(&boot.AddComponent<Host>());
        GameServices::Register(flow.get());
        Platform::Ui::UiDocument::SetScreenPanel(panel.get());
        object = &Platform::GameObject::Create("LoadingScreen");
        object->AddComponent<Platform::Ui::UiDocument>();
        screen = &object->AddComponent<LoadingScreen>();
    }

    // The panel is unset before the base class tears down, and the services are cleared before the
    // flow is destroyed, so that neither is left registered after its end.
    void TearDown() override {
        runner.reset();
        Platform::Ui::UiDocument::SetScreenPanel(nullptr);
        GameServices::Clear();
        flow.reset();
        UiTest::Screen::TearDown();
    }

    void Frames(int _count) {
        for (int i = 0; i < _count; ++i) {
            runner->RunFrame();
            // The clock takes whole milliseconds: a frame of 1/60 s counts as 17 ms, so 20 frames
            // move the UI on by 340 ms.
            Advance(static_cast<std::int64_t>(std::lround(runner->frameTime * 1000.0)));
        }
    }
    bool displayed() const { return screen->root()->resolvedStyle().display != Display::None; }
    // Differs from displayed(): the class is there as soon as a load ends, while the display goes
    // only after the fade.
    bool fading() const { return screen->root()->HasClass("screen--hidden"); }
    float fillPercent() const { return screen->root()->Q("loading__fill")->inlineStyle().width->value; }
};

TEST_F(Loading, ShowsAtStartAboveEveryOtherDocument) {
    Frames(1);
    ASSERT_NE(screen->root(), nullptr);
    auto* document = object->GetComponent<Platform::Ui::UiDocument>();
    EXPECT_EQ(document->sortingOrder(), LoadingScreen::SortingOrder);
    EXPECT_TRUE(screen->root()->HasClass("loading") && screen->root()->HasClass("screen"));
    for (const char* part : {"loading__stripes", "loading__burst", "loading__glow", "loading__vignette",
                             "loading__tape--top", "loading__tape--bottom", "logo", "loading__subtitle",
                             "loading__tip-plate", "loading__tip-icon", "loading__bar", "loading__fill-stripes"}) {
        EXPECT_NE(screen->root()->Q(part), nullptr) << part;
    }
    EXPECT_EQ(screen->root()->Q<Platform::Ui::Label>("loading__subtitle")->text(), Loc::Get("loading.subtitle"));
    std::set<std::string> tips;
    for (int i = 1; i <= LoadingScreen::TipCount; ++i) tips.insert(Loc::Get("tip." + std::to_string(i)));
    // Any of the tips will do, so the test does not depend on which one is picked.
    EXPECT_EQ(tips.count(screen->tip()->text()), 1u) << screen->tip()->text();
    EXPECT_TRUE(displayed());
    EXPECT_FALSE(fading());
    // With no transition time the bar shows each width as it is set, without a second easing on
    // top of the glide.
    EXPECT_EQ(screen->root()->Q("loading__fill")->inlineStyle().transitionDuration, (std::vector<float>{0.0f}));
    // Kept across loads: a Garage load leaves it in place.
    flow->LoadGarage();
    Frames(8);
    EXPECT_FALSE(flow->loading());
    EXPECT_EQ(Platform::Scenes::activeScene().name(), "Garage");
    EXPECT_NE(object->GetComponent<LoadingScreen>(), nullptr);
}

TEST_F(Loading, FollowsAGarageLoadAndFadesOut) {
    Frames(1);
    flow->LoadGarage();
    EXPECT_FALSE(fading());
    EXPECT_EQ(screen->target(), 0.0f);
    Frames(8); // the scene is in and the load finished
    ASSERT_FALSE(flow->loading());
    EXPECT_TRUE(fading()) << "the sheet fades it out";
    EXPECT_EQ(screen->target(), 1.0f);
    EXPECT_LT(screen->shown(), 1.0f) << "the bar glides at 1.5 per second, not at once";
    // 300 ms after the end the overlay's display goes, while the bar runs on to full.
    Frames(20);
    EXPECT_FALSE(displayed());
    // Read once the overlay is gone, so that a burst still turning would show up in the next 40
    // frames.
    const float angle = screen->angle();
    Frames(40);
    EXPECT_FLOAT_EQ(screen->shown(), 1.0f);
    EXPECT_FLOAT_EQ(fillPercent(), 100.0f);
    EXPECT_FLOAT_EQ(screen->angle(), angle) << "the burst stops while nothing is displayed";
}

TEST_F(Loading, FollowsAGameplayLoadThatTheSessionCloses) {
    Frames(1);
    const std::string firstTip = screen->tip()->text();
    flow->LoadGameplay();
    Frames(6);
    ASSERT_TRUE(flow->loading());
    // Before the session's first report the scene load alone may fill no more than 0.3 of the bar.
    EXPECT_LE(screen->target(), 0.3f);
    flow->ReportProgress(0.0f); // the session's first report: 0.3
    // The bar glides to 30 % at 1.5 per second and stays there.
    const float before = screen->shown();
    Frames(3);
    // Three frames add 0.075. The six frames before gave at most 0.15, so the sum of 0.225 stays
    // below the target and the glide is not cut short.
    EXPECT_NEAR(screen->shown() - before, 3.0f / 60.0f * 1.5f, 1e-4f);
    Frames(30);
    EXPECT_FLOAT_EQ(screen->shown(), 0.3f);
    EXPECT_FLOAT_EQ(fillPercent(), 30.0f);
    // A second wait shows that the bar holds at its target and does not creep on.
    Frames(30);
    EXPECT_FLOAT_EQ(screen->shown(), 0.3f);
    EXPECT_TRUE(displayed());
    const float angle = screen->angle();
    EXPECT_GT(angle, 0.0f) << "the burst turns while shown";
    EXPECT_FLOAT_EQ(*screen->root()->Q("loading__burst")->inlineStyle().rotate, angle);

    flow->ReportProgress(0.5f);
    // Session reports fill the rest of the bar above 0.3: 0.3 + 0.7 * 0.5 = 0.65.
    EXPECT_FLOAT_EQ(screen->target(), 0.65f);
    flow->CompleteLoading();
    EXPECT_TRUE(fading());
    // A new load within 300 ms keeps the overlay displayed.
    Frames(10);
    flow->LoadGameplay();
    EXPECT_FALSE(fading());
    EXPECT_EQ(screen->shown(), 0.0f) << "a new load starts the bar empty";
    // The first load ended 10 frames, or 170 ms, before the new one began. These 15 frames bring
    // that to 425 ms, so the hiding due at 300 ms falls within them and must be dropped.
    Frames(15);
    EXPECT_TRUE(displayed()) << "the pending step found a load under way";
    EXPECT_NE(screen->tip()->text(), "");
    flow->CompleteLoading();
    Frames(40);
    EXPECT_FALSE(flow->loading());
    EXPECT_FALSE(displayed());
    (void)firstTip;
}

TEST_F(Loading, FinishedRightAfterStartedStillFillsTheBarWhileFading) {
    Frames(1);
    // Raises the events directly, with no scene load and no frame in between, so the bar has had
    // no time to move when the finish arrives.
    flow->loadingStarted.Raise();
    flow->loadingFinished.Raise();
    EXPECT_TRUE(fading());
    // Five frames add about 0.125 to the bar and 85 ms to the clock, well short of a full bar and
    // of the 300 ms.
    Frames(5);
    EXPECT_GT(screen->shown(), 0.0f);
    EXPECT_LT(screen->shown(), 1.0f);
    EXPECT_TRUE(displayed()) << "still fading";
}

TEST_F(Loading, WithoutAFlowItOnlyShowsAtStartAndDestructionStopsListening) {
    Platform::GameObject& lone = Platform::GameObject::Create("Lone");
    // The fixture's screen was added while the flow was registered and keeps listening to it; the
    // one added below finds no flow.
    GameServices::Clear();
    lone.AddComponent<Platform::Ui::UiDocument>();
    auto& alone = lone.AddComponent<LoadingScreen>();
    Frames(1);
    ASSERT_NE(alone.root(), nullptr);
    flow->loadingFinished.Raise();
    EXPECT_FALSE(alone.root()->HasClass("screen--hidden")) << "it listens to nothing";
    EXPECT_TRUE(screen->root()->HasClass("screen--hidden"));
    Platform::Object::DestroyImmediate(object);
    flow->loadingStarted.Raise(); // no one is left listening from the destroyed screen
    flow->loadingProgress.Raise(0.5f);
    // Reaching this point is the check: an event sent to a destroyed listener could crash above.
    SUCCEED();
}

TEST_F(Loading, WithoutAPanelItWaitsAndBuildsOnTheNextCall) {
    // Unset before the document is added, so the new screen has nothing to build its elements in.
    Platform::Ui::UiDocument::SetScreenPanel(nullptr);
    Platform::GameObject& later = Platform::GameObject::Create("Later");
    later.AddComponent<Platform::Ui::UiDocument>();
    auto& waiting = later.AddComponent<LoadingScreen>();
    Frames(1);
    EXPECT_EQ(waiting.root(), nullptr);
    EXPECT_FALSE(waiting.EnsureBuilt());
    Platform::Ui::UiDocument::SetScreenPanel(panel.get());
    flow->LoadGarage();
    // No frame runs after the load call, so the screen must have been built within it.
    EXPECT_NE(waiting.root(), nullptr);
}

} // namespace
