/*
 * Draws the settings panel and the loading screen at two resolutions, writes a picture of each
 * state and checks that boxes and texts stay inside their parents. Each test brings its screen to
 * rest by advancing the clock, then calls Shot, which renders, saves and walks the element tree.
 * The size comes from the test parameter, and the language is chosen inside each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreenshotSupport.h"
#include "SettingsTestSupport.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/ui/kit/IconSprites.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/loading/LoadingScreen.h"
#include "game/ui/settings/SettingsPanel.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/ui/scene/UiDocument.h"

using namespace Bentfold;
using namespace Bentfold::UI;
using Platform::Ui::Element;

namespace {

using UiTest::Inside;

// The settings panel and the loading screen drawn offscreen at a phone's and a small resolution.
class Screenshots : public UiTest::Offscreen<UiTest::WithSettings> {
protected:
    // Hides the base Shot and adds the check that the base leaves out: a knob may reach past its
    // thin track, its direct parent, but not past the slider one level above. Sliders on hidden
    // pages have no height and are skipped.
    void Shot(const std::string& _name) {
        const std::string name = UiTest::Offscreen<UiTest::WithSettings>::Shot(_name);
        for (Element* knob : root().Query("slider__knob")) {
            const Element* slider = knob->parent()->parent();
            if (slider->worldBound().height > 0.0f) {
                EXPECT_TRUE(Inside(knob->worldBound(), slider->worldBound())) << name;
            }
        }
    }
};

TEST_P(Screenshots, SettingsPanelEveryPageInBothLanguages) {
    for (Language language : {Language::English, Language::Russian}) {
        // As the player finds it after picking the language: a panel built in that language.
        settings->values().language = LanguageName(language);
        settings->Commit();
        auto owner = std::make_unique<SettingsPanel>(root());
        SettingsPanel& settingsPanel = *owner;
        settingsPanel.Open();
        for (int page = 0; page < SettingsPanel::PageCount; ++page) {
            settingsPanel.Show(page);
            Advance(400); // past the opening transitions
            Advance(IconSprites::SyncIntervalMs);
            Shot(std::string("settings-") + std::to_string(page) + (language == Language::Russian ? "-ru" : "-en"));
            // Touch targets: each control is at least 44 units tall.
            for (const char* control : {"toggle", "slider", "tab", "settings__tab", "btn"}) {
                for (Element* element : settingsPanel.modal().window().Query(control)) {
                    if (element->worldBound().height <= 0.0f) continue; // on a hidden page
                    EXPECT_GE(element->worldBound().height, 44.0f) << control;
                }
            }
            EXPECT_TRUE(Inside(settingsPanel.modal().window().worldBound(), root().worldBound(), 0.0f));
        }
        // Taken out of the tree before the next language builds its own panel on the same root, so
        // the pictures and queries never meet two windows.
        settingsPanel.modal().root().RemoveFromHierarchy();
    }
}

TEST_P(Screenshots, LoadingScreen) {
    Platform::HeadlessRunner runner;
    IconSprites::Get(Icons::Light);
    // The width picks the language: 2400 gives English and 1280 gives Russian, so the two
    // resolutions together cover both.
    Loc::SetLanguage(GetParam().width > 2000 ? Language::English : Language::Russian);
    Platform::Ui::UiDocument::SetScreenPanel(panel.get());
    Platform::GameObject& object = Platform::GameObject::Create("LoadingScreen");
    object.AddComponent<Platform::Ui::UiDocument>();
    auto& loading = object.AddComponent<LoadingScreen>();
    runner.RunFrame();
    loading.OnProgress(0.62f);
    // 40 rounds of 16 ms make 640 ms on the panel's clock, with one scene frame run in each round.
    for (int i = 0; i < 40; ++i) {
        runner.RunFrame();
        Advance(16);
    }
    Advance(IconSprites::SyncIntervalMs);
    Shot("loading");
    // The longest tip of each language fits its plate.
    for (int tip = 1; tip <= LoadingScreen::TipCount; ++tip) {
        // tip() hands out a const label, hence the cast. Tips count from 1, and Frame lays the new
        // text out before it is measured.
        const_cast<Platform::Ui::Label*>(loading.tip())->SetText(Loc::Get("tip." + std::to_string(tip)));
        Frame();
        UiTest::ExpectNothingOverflows(*loading.root(), measurer, "tip " + std::to_string(tip));
    }
    // The document class holds a plain pointer to the fixture's panel, so it is cleared before the
    // fixture goes.
    Platform::Ui::UiDocument::SetScreenPanel(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Screenshots,
                         ::testing::Values(UiTest::ShotSize{2400, 1080, "2400x1080"},
                                           UiTest::ShotSize{1280, 720, "1280x720"}),
                         UiTest::ShotSizeName);

} // namespace
