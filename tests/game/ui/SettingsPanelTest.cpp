/*
 * Tests the settings panel from the player's side: pointers drag sliders and tap tabs and toggles,
 * then the tests read the stored values, the text beside the control and the recorded renderer and
 * audio settings. Build makes and opens the panel, the helpers find a row by its label text, and
 * Drag and Pick work the control found there. Stored values that a test wants shown at the start
 * have to be set before Build, and a page has to be shown before its controls are dragged or
 * tapped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SettingsTestSupport.h"
#include "game/core/save/SettingsSave.h"
#include "game/ui/kit/Segmented.h"
#include "game/ui/kit/SliderBar.h"
#include "game/ui/kit/ToggleSwitch.h"
#include "game/ui/settings/SettingsPanel.h"
#include "platform/ui/Label.h"

using namespace Bentfold;
using namespace Bentfold::UI;
using Platform::Ui::Element;
using Platform::Ui::Label;

namespace {

class Settings : public UiTest::WithSettings {
protected:
    std::unique_ptr<SettingsPanel> panelUnderTest;

    SettingsSave& values() { return settings->values(); }

    // Waits for the modal's opening delay, so the window is already marked open when the first
    // pointer arrives. When called a second time, the new panel is constructed before the
    // assignment destroys the old one, so a test that reopens the panel clears the root first.
    SettingsPanel& Build() {
        panelUnderTest = std::make_unique<SettingsPanel>(root());
        panelUnderTest->Open();
        Advance(Modal::OpenDelayMs);
        return *panelUnderTest;
    }

    // The row whose label has the key's English text, on the page shown.
    Element& RowOf(const std::string& _key) {
        // Rows are matched by the text they display, looked up in the current language, and the
        // first match wins. ADD_FAILURE does not stop the test: the root is returned only because
        // a reference is needed, so read that failure before those that follow it.
        for (Element* row : panelUnderTest->modal().body().Query("setting")) {
            auto* label = row->Q<Label>("setting__label");
            if (label && label->text() == Loc::Get(_key)) return *row;
        }
        ADD_FAILURE() << "no row " << _key;
        return root();
    }
    template <class T> T& ControlOf(const std::string& _key) {
        T* control = RowOf(_key).Q<T>();
        EXPECT_NE(control, nullptr) << _key;
        return *control;
    }
    std::string ValueText(const std::string& _key) { return RowOf(_key).Q<Label>("setting__value")->text(); }

    // Drags the slider's knob with a pointer to a fraction of its track.
    void Drag(SliderBar& _slider, float _fraction, int _pointer = 4) {
        // The layout is brought up to date first, because a page that was just shown has no usable
        // track box yet. The press lands one unit inside the track's left end, and the move then
        // sets the value: a fraction of 0.5 on a track 200 units wide ends 100 units from its
        // left.
        Frame();
        const Platform::Ui::Rect track = _slider.track().worldBound();
        const float y = _slider.worldBound().center().y;
        panel->PointerDown(_pointer, Pixel({track.x + 1.0f, y}));
        panel->PointerMove(_pointer, Pixel({track.x + track.width * _fraction, y}));
        panel->PointerUp(_pointer, Pixel({track.x + track.width * _fraction, y}));
    }
    void Pick(Segmented& _tabs, int _index) {
        Frame();
        Tap(*_tabs.items()[static_cast<std::size_t>(_index)]);
    }
};

TEST(SettingsMappings, SlidersRoundHalvesToEven) {
    const std::vector<std::pair<float, float>> scales = {{0.0f, 0.5f},   {0.5f, 0.75f}, {1.0f, 1.0f},
                                                         {0.53f, 0.75f}, {0.1f, 0.55f}, {0.3f, 0.65f}};
    // The pairs fit 0.5 plus half the slider, rounded to steps of 0.05: 0.53 gives 0.765, which
    // goes to 0.75, and 0.3 gives 0.65 exactly.
    for (const auto& [slider, scale] : scales) EXPECT_FLOAT_EQ(SettingsPanel::RenderScaleOf(slider), scale) << slider;
    // 57.5 goes to 58, 45.5 to 46, 46.5 to 46.
    const std::vector<std::pair<float, float>> fovs = {
        {0.5f, 58.0f}, {0.02f, 46.0f}, {0.06f, 46.0f}, {0.0f, 45.0f}, {1.0f, 70.0f}};
    // The field of view runs from 45 to 70, so a slider at 0.06 gives 45 + 25 * 0.06 = 46.5, a
    // half that goes to the even 46.
    for (const auto& [slider, fov] : fovs) EXPECT_FLOAT_EQ(SettingsPanel::FovOf(slider), fov) << slider;
    EXPECT_FLOAT_EQ(SettingsPanel::SensitivityOf(0.0f), 0.5f);
    EXPECT_FLOAT_EQ(SettingsPanel::SensitivityOf(1.0f), 2.0f);
}

TEST_F(Settings, GraphicsRowsCommitAndApply) {
    // Set before Build, since the panel takes its starting state from the stored values.
    values().frameRate = 45; // not offered: the tabs open on 60
    SettingsPanel& settingsPanel = Build();
    settingsPanel.Show(0);
    EXPECT_EQ(ControlOf<Segmented>("settings.framerate").index(), 1);
    EXPECT_EQ(values().frameRate, 45) << "kept until a tab is picked";

    auto& scale = ControlOf<SliderBar>("settings.renderscale");
    EXPECT_FLOAT_EQ(scale.value(), 0.5f) << "the stored 0.75";
    EXPECT_EQ(ValueText("settings.renderscale"), "75%");
    // The one drag has to reach four places: the stored value, the text, the save's dirty flag and
    // the renderer's pipeline.
    Drag(scale, 0.0f);
    EXPECT_FLOAT_EQ(values().renderScale, 0.5f);
    EXPECT_EQ(ValueText("settings.renderscale"), "50%");
    EXPECT_TRUE(save->dirty());
    EXPECT_FLOAT_EQ(graphics.GetPipeline(graphics.defaultPipeline).renderScale, 0.5f) << "applied";
    Drag(scale, 0.5f);
    EXPECT_FLOAT_EQ(values().renderScale, 0.75f);
    EXPECT_EQ(ValueText("settings.renderscale"), "75%");

    // The last tab is stored as 0, while the renderer receives the service's Uncapped constant, so
    // the two numbers are checked apart.
    Pick(ControlOf<Segmented>("settings.framerate"), 3);
    EXPECT_EQ(values().frameRate, 0);
    EXPECT_EQ(graphics.targetFrameRate, SettingsService::Uncapped);
    Pick(ControlOf<Segmented>("settings.framerate"), 2);
    EXPECT_EQ(values().frameRate, 120);
    EXPECT_EQ(graphics.targetFrameRate, 120);

    Pick(ControlOf<Segmented>("settings.quality"), 0);
    EXPECT_EQ(values().quality, 0);
    EXPECT_EQ(graphics.qualityLevel(), 0);
    Pick(ControlOf<Segmented>("settings.quality"), 2);
    EXPECT_EQ(graphics.qualityLevel(), 2);

    // A tap flips the toggle, so the expectation below holds only if shadows start switched off.
    ASSERT_FALSE(values().shadows);
    Tap(ControlOf<ToggleSwitch>("settings.shadows"));
    EXPECT_TRUE(values().shadows);
    EXPECT_GT(graphics.GetPipeline(graphics.defaultPipeline).shadowDistance, 0.0f) << "shadows applied";
    Tap(ControlOf<ToggleSwitch>("settings.bloom"));
    Tap(ControlOf<ToggleSwitch>("settings.grass"));
    Tap(ControlOf<ToggleSwitch>("settings.fps"));
    EXPECT_TRUE(values().bloom && values().grass && values().showFps);
}

TEST_F(Settings, ControlsAndGameRowsCommitAndApply) {
    int changed = 0;
    // Six controls are worked below: tabs, three sliders and two toggles. One drag may raise
    // several changes, so the count is checked as at least 6, not exactly 6.
    settings->changed.Add([&] { ++changed; });
    SettingsPanel& settingsPanel = Build();
    settingsPanel.Show(1);
    Frame();
    Pick(ControlOf<Segmented>("settings.controls"), 2);
    EXPECT_EQ(values().controls, 2);
    Drag(ControlOf<SliderBar>("settings.sensitivity"), 1.0f);
    EXPECT_FLOAT_EQ(values().steeringSensitivity, 2.0f);

    settingsPanel.Show(2);
    auto& fov = ControlOf<SliderBar>("settings.fov");
    // The two escaped bytes are the degree sign in UTF-8; 62 is the value stored before any drag.
    EXPECT_EQ(ValueText("settings.fov"), "62\xC2\xB0");
    Drag(fov, 0.5f);
    EXPECT_FLOAT_EQ(values().fov, 58.0f);
    EXPECT_EQ(ValueText("settings.fov"), "58\xC2\xB0");
    Drag(ControlOf<SliderBar>("settings.volume"), 0.25f);
    // The fraction is worked out from pointer positions, so it is compared with a tolerance.
    EXPECT_NEAR(values().masterVolume, 0.25f, 1e-4f);
    EXPECT_NEAR(audio.masterVolume, 0.25f, 1e-4f) << "applied to the listener";
    Tap(ControlOf<ToggleSwitch>("settings.skidmarks"));
    Tap(ControlOf<ToggleSwitch>("settings.enginedamage"));
    EXPECT_FALSE(values().skidMarks);
    EXPECT_FALSE(values().engineDamage);
    EXPECT_GE(changed, 6) << "every change commits";

    // The language: stored by name, applied, and every bound label follows at once.
    auto& title = *settingsPanel.modal().window().Q<Label>("h2");
    EXPECT_EQ(title.text(), "Settings");
    Pick(ControlOf<Segmented>("settings.language"), 1);
    EXPECT_EQ(values().language, "Russian");
    EXPECT_EQ(Loc::language(), Language::Russian);
    EXPECT_EQ(title.text(), "Настройки");
    EXPECT_EQ(settingsPanel.modal().body().Q<Label>("settings__tab-label")->text(), "Графика");
}

TEST_F(Settings, AReopenedPanelShowsTheStoredValuesOnTheLastPage) {
    {
        SettingsPanel& first = Build();
        first.Show(2);
        Drag(ControlOf<SliderBar>("settings.fov"), 1.0f);
        first.Show(0);
        Drag(ControlOf<SliderBar>("settings.renderscale"), 0.8f);
        Pick(ControlOf<Segmented>("settings.quality"), 0);
        Tap(ControlOf<ToggleSwitch>("settings.bloom"));
        // The page is kept by the class, not by the panel object, which is how the second panel
        // can open on page 2.
        first.Show(2);
        first.Close();
        Advance(Modal::HideDelayMs);
    }
    // The first panel's elements leave the tree here; the panel object itself lives until Build
    // replaces it.
    root().Clear();
    SettingsPanel& second = Build();
    EXPECT_EQ(SettingsPanel::shownPage(), 2);
    EXPECT_FLOAT_EQ(values().fov, 70.0f);
    EXPECT_FLOAT_EQ(ControlOf<SliderBar>("settings.fov").value(), 1.0f);
    EXPECT_EQ(ValueText("settings.fov"), "70\xC2\xB0");
    second.Show(0);
    // The slider was left at 0.8, and 0.5 + 0.8 / 2 = 0.9. Going back from 0.9 has to put the knob
    // at 0.8 again.
    EXPECT_FLOAT_EQ(values().renderScale, 0.9f);
    EXPECT_NEAR(ControlOf<SliderBar>("settings.renderscale").value(), 0.8f, 1e-5f);
    EXPECT_EQ(ValueText("settings.renderscale"), "90%");
    EXPECT_EQ(ControlOf<Segmented>("settings.quality").index(), 0);
    EXPECT_TRUE(ControlOf<ToggleSwitch>("settings.bloom").value());
    // Each page shows on its own; its tab is marked.
    const std::vector<Element*> tabs = second.modal().body().Query("settings__tab");
    // An assertion that ends the test, because the lines below index the list.
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_TRUE(tabs[0]->HasClass("settings__tab--on"));
    Frame();
    Tap(*tabs[1]);
    EXPECT_EQ(SettingsPanel::shownPage(), 1);
    const std::vector<Element*> pages = second.modal().body().Query("settings__page");
    EXPECT_TRUE(pages[0]->HasClass("hidden"));
    EXPECT_FALSE(pages[1]->HasClass("hidden"));
    EXPECT_TRUE(pages[2]->HasClass("hidden"));
}

} // namespace
