#include <gtest/gtest.h>

#include "MissionsRig.h"
#include "ScreenshotSupport.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/GameEvents.h"
#include "game/core/services/SettingsService.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/ScrollView.h"

namespace {

using Platform::Ui::Element;

// The missions screen drawn by the program in both languages, written to the test's screenshot
// folder, with every laid-out box inside its parent, every text inside its box and the columns and
// rows where the player must see them.
class MissionsShotsTest : public MissionsTest::Rig, public ::testing::WithParamInterface<UiTest::ShotSize> {
protected:
    void Shot(const std::string& _name) {
        const UiTest::ShotSize size = GetParam();
        const std::string name = "missions-" + _name + "-" + size.name;
        WriteShot(name, size.width);
        ExpectLaidOut(name);
    }

    void ExpectLaidOut(const std::string& _shot) {
        const Platform::Ui::Rect screenBox = Layer()->worldBound();
        const Platform::Ui::Rect safe = Layer()->Q("ms-safe")->contentRect();
        const Platform::Ui::Rect safeBox = Layer()->Q("ms-safe")->worldBound();
        EXPECT_NEAR(screenBox.width, panel().size().x, 0.5f) << _shot << ": the overlay covers the garage";
        EXPECT_NEAR(screenBox.height, panel().size().y, 0.5f) << _shot;
        const Platform::Ui::Rect daily = DailyColumn().worldBound();
        const Platform::Ui::Rect achievements = AchievementColumn().worldBound();
        EXPECT_LE(daily.xMax(), achievements.x) << _shot << ": the dailies stand left of the achievements";
        EXPECT_GE(daily.x, safeBox.x + safe.x - 0.5f) << _shot;
        EXPECT_LE(achievements.xMax(), safeBox.x + safe.xMax() + 0.5f) << _shot;
        EXPECT_GT(achievements.width, 800.0f) << _shot << ": the achievements column takes the rest";
        // All three dailies are seen whole, one under the other.
        std::vector<Element*> rows = DailyRows();
        ASSERT_EQ(rows.size(), 3u) << _shot;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(UiTest::Inside(rows[i]->worldBound(), daily)) << _shot << ": daily " << i;
            if (i > 0) {
                EXPECT_GE(rows[i]->worldBound().y, rows[i - 1]->worldBound().yMax()) << _shot;
            }
        }
        // The achievements scroll; at least five are seen whole in their viewport.
        auto* scroll = AchievementColumn().Q<Platform::Ui::ScrollView>();
        ASSERT_NE(scroll, nullptr);
        const Platform::Ui::Rect viewport = scroll->viewport().worldBound();
        int whole = 0;
        for (Element* row : AchievementRows()) whole += UiTest::Inside(row->worldBound(), viewport) ? 1 : 0;
        EXPECT_GE(whole, 5) << _shot;
        // Every shown button of a row is a touch target inside the row.
        for (Element* row : Layer()->Query("ms-row")) {
            for (Element* button : row->Query("ms-claim")) {
                if (!Shown(*button)) continue;
                EXPECT_GE(button->worldBound().height, 56.0f - 0.5f) << _shot;
                EXPECT_TRUE(UiTest::Inside(button->worldBound(), row->worldBound())) << _shot;
            }
        }
        // The balance stands at the right end of the header, the title at its left.
        const Platform::Ui::Rect coins = Layer()->Q("coins")->worldBound();
        EXPECT_NEAR(coins.xMax(), safeBox.x + safe.xMax(), 0.5f) << _shot;
        EXPECT_LT(Layer()->Q("ms-title")->worldBound().xMax(), coins.x) << _shot;
    }
};

TEST_P(MissionsShotsTest, TheScreenWithReadyClaimedAndOpenMissionsInBothLanguages) {
    const UiTest::ShotSize size = GetParam();
    StartFrozen(size.width, size.height);
    DayWhere([] { return Drawn("d_km5") && Drawn("d_air2"); });
    Bentfold::GameEvents::RunProgress(7.3f, 130.0f, 1.25f);
    OwnCars(3);
    ASSERT_TRUE(Missions::Claim(Def("d_km5"), 1));
    clock.AdvanceLocal(3600.0 * 9 + 62);
    for (const bool russian : {false, true}) {
        // The scene load runs on real time; the screen's animations then on the test's.
        clock.Thaw();
        SetLanguage(russian);
        clock.Freeze();
        ASSERT_EQ(Bentfold::Loc::language(), russian ? Bentfold::Language::Russian : Bentfold::Language::English);
        // The garage's tile with its badge, then the screen.
        Run(700);
        EXPECT_EQ(Badge(), "1");
        WriteShot(std::string("missions-tile-") + (russian ? "ru" : "en") + "-" + size.name, size.width);
        OpenScreen();
        EXPECT_EQ(TextOf(Layer()->Q("ms-reset")), russian ? "Новые через 2:58:58" : "New tasks in 2:58:58");
        EXPECT_EQ(TextOf(Layer()->Q("ms-ready")), russian ? "Можно забрать: 1" : "Ready to claim: 1");
        Shot(russian ? "ru" : "en");
    }
    clock.Thaw();
    SetLanguage(false);
}

INSTANTIATE_TEST_SUITE_P(Screens, MissionsShotsTest,
                         ::testing::Values(UiTest::ShotSize{2400, 1080, "2400x1080"},
                                           UiTest::ShotSize{1280, 720, "1280x720"}),
                         UiTest::ShotSizeName);

} // namespace
