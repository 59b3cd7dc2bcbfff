/*
 * Tests the UI kit piece by piece: text helpers, buttons, icon sprites, bound labels, modals,
 * toasts, input controls, safe-area padding, ad buttons and the extension registry. Most tests put
 * an element under the fixture's root, call Frame to lay it out, send it taps or raw pointer
 * events, and use Advance to let its timers run. Delays come mostly from the kit's own constants,
 * so a test follows them when they change. Language, ads provider, content folder and registry are
 * global state, which can carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/files/Folder.h"
#include "game/core/sdk/JsonLinesAnalytics.h"
#include "game/core/sdk/MediationAds.h"
#include "game/core/sdk/SdkConfig.h"
#include "game/core/sdk/StandInAds.h"
#include "game/core/services/Ads.h"
#include "game/ui/extensions/UiExtensions.h"
#include "game/ui/kit/AdButton.h"
#include "game/ui/kit/IconSprites.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/kit/Localizer.h"
#include "game/ui/kit/Modal.h"
#include "game/ui/kit/SafeArea.h"
#include "game/ui/kit/Segmented.h"
#include "game/ui/kit/SliderBar.h"
#include "game/ui/kit/Toasts.h"
#include "game/ui/kit/ToggleSwitch.h"
#include "game/ui/kit/UiKit.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Label.h"

using namespace Bentfold;
using namespace Bentfold::UI;
using Platform::Ui::Element;
using Platform::Ui::Label;

namespace {

using Kit = UiTest::Screen;

// Digits are grouped from the right and the sign does not count as a digit, so -999 gets no space.
// The smallest 64-bit value is listed because its magnitude, one more than the largest positive
// value, does not fit the type: simply negating it would overflow.
TEST(UiKitText, FormatCoinsGroupsThreeDigitsWithASpace) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {3000, "3 000"},
        {5000, "5 000"},
        {150000, "150 000"},
        {2500000, "2 500 000"},
        {-1234567, "-1 234 567"},
        {-999, "-999"},
        {std::numeric_limits<std::int64_t>::min(), "-9 223 372 036 854 775 808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(UiKit::FormatCoins(value), text) << value;
}

TEST_F(Kit, BarFillIsClampedToTheBar) {
    for (const auto& [value, percent] :
         std::vector<std::pair<float, float>>{{-0.5f, 0.0f}, {0.25f, 25.0f}, {1.7f, 100.0f}}) {
        std::shared_ptr<Element> fill;
        // The fill comes back through the second argument, so a caller can resize it later without
        // searching for it.
        auto bar = UiKit::Bar(value, fill);
        EXPECT_TRUE(bar->HasClass("bar"));
        ASSERT_EQ(fill->parent(), bar.get());
        EXPECT_TRUE(fill->HasClass("bar__fill"));
        EXPECT_EQ(*fill->inlineStyle().width, Platform::Ui::Length::Percent(percent)) << value;
    }
}

TEST_F(Kit, ButtonsCarryTheirPartsAndVisibilityIsTheHiddenClass) {
    int clicks = 0;
    // An icon without text makes an icon-only button. The three classes counted below are btn,
    // btn--icon and btn--small.
    auto iconOnly = UiKit::Into(UiKit::Button("", Icons::Close, [&] { ++clicks; }, {"", "btn--small"}), root());
    EXPECT_TRUE(iconOnly->HasClass("btn"));
    EXPECT_TRUE(iconOnly->HasClass("btn--icon"));
    EXPECT_TRUE(iconOnly->HasClass("btn--small"));
    EXPECT_EQ(iconOnly->classes().size(), 3u) << "the empty class name is skipped";
    ASSERT_NE(iconOnly->Q("btn__icon"), nullptr);
    EXPECT_EQ(iconOnly->Q("btn__label"), nullptr);

    auto labelled = UiKit::Into(UiKit::Button("settings.title", "", {}, {}), root());
    EXPECT_FALSE(labelled->HasClass("btn--icon"));
    auto* label = labelled->Q<Label>("btn__label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Settings");
    // The text sits in a child label, and the button's own text stays empty.
    EXPECT_TRUE(labelled->text().empty());

    Frame();
    Tap(*iconOnly);
    EXPECT_EQ(clicks, 1);
    UiKit::SetVisible(*iconOnly, false);
    EXPECT_TRUE(iconOnly->HasClass("hidden"));
    // SetVisible only changes the class; the display value follows once the styles are resolved
    // again, which is why a frame runs before the check.
    Frame();
    EXPECT_EQ(iconOnly->resolvedStyle().display, Platform::Ui::Display::None);
    UiKit::SetVisible(*iconOnly, true);
    EXPECT_FALSE(iconOnly->HasClass("hidden"));
}

TEST_F(Kit, LogoAndPriceAreBuiltOfTheirParts) {
    auto logo = UiKit::Into(UiKit::Logo({"big"}), root());
    EXPECT_TRUE(logo->HasClass("logo") && logo->HasClass("big"));
    EXPECT_EQ(logo->Q<Label>("logo__a")->text(), "MARLO CAR");
    EXPECT_EQ(logo->Q<Label>("logo__b")->text(), "DRIVE");
    // The query names no class, so it is not tied to particular parts. Ignoring picks lets a
    // pointer pass through the logo to whatever lies behind it.
    for (Element* part : logo->Query({})) EXPECT_EQ(part->pickingMode, Platform::Ui::PickingMode::Ignore);
    // The price is never added to the root: its parts and text exist as soon as it is built.
    auto price = UiKit::Price(150000, {"garage__price"});
    EXPECT_EQ(price->Q<Label>("price__value")->text(), "150 000");
    EXPECT_NE(price->Q("price__icon"), nullptr);
}

// Follows one label through its life as a sprite: the glyph is swapped for an image child and the
// text cleared, the timer sizes and tints the image, and later texts reuse the same child. Texts
// that have no sprite have to stay ordinary text.
TEST_F(Kit, OneGlyphWithASpriteBecomesTheSprite) {
    auto coin = UiKit::Into(UiKit::Text(UiKit::CoinGlyph, {"price__icon"}), root());
    EXPECT_TRUE(coin->HasClass(IconSprites::SpriteClass));
    EXPECT_TRUE(coin->text().empty());
    Element* image = coin->Q(IconSprites::ImageClass);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pickingMode, Platform::Ui::PickingMode::Ignore);
    ASSERT_TRUE(IconSprites::Get(UiKit::CoinGlyph).has_value());
    EXPECT_EQ(*image->inlineStyle().backgroundImage, *IconSprites::Get(UiKit::CoinGlyph));
    EXPECT_NE(image->inlineStyle().backgroundImage->path.find("IconAtlas"), std::string::npos);
    // A second Apply adds nothing.
    IconSprites::ApplyTo(*coin);
    EXPECT_EQ(coin->Query(IconSprites::ImageClass).size(), 1u);

    // Sized to the font times 1.22, centred, tinted in the text colour; the 120 ms repeat then writes nothing.
    Advance(IconSprites::SyncIntervalMs);
    Advance(IconSprites::SyncIntervalMs);
    const float f = coin->resolvedStyle().fontSize;
    // The label reserves only the font size while the image is larger: at a font of 20 units the
    // label's minimum width is 20 and the image is 24.4 wide, about 2.2 over on each side.
    EXPECT_EQ(*coin->inlineStyle().minWidth, Platform::Ui::Length::Px(f));
    EXPECT_NEAR(image->layout().width, f * IconSprites::Scale, 1e-3f);
    EXPECT_EQ(image->resolvedStyle().backgroundImageTint, coin->resolvedStyle().color);
    // The version stands for repaints asked for, so an equal number after another interval shows
    // that the timer left the image alone.
    const std::uint64_t version = image->repaintVersion();
    Advance(IconSprites::SyncIntervalMs);
    EXPECT_EQ(image->repaintVersion(), version) << "a steady sprite is not restyled";

    // A new glyph with a sprite takes its sprite; the text is cleared again.
    coin->SetText(Icons::Lock);
    EXPECT_TRUE(coin->text().empty());
    EXPECT_EQ(*image->inlineStyle().backgroundImage, *IconSprites::Get(Icons::Lock));

    EXPECT_FALSE(IconSprites::Get(AdButton::VideoIcon).has_value()) << "the video glyph has no sprite";
    auto video = UiKit::Text(AdButton::VideoIcon);
    EXPECT_EQ(video->text(), AdButton::VideoIcon);
    auto two = UiKit::Text(std::string(Icons::Coin) + Icons::Coin);
    EXPECT_EQ(two->text(), std::string(Icons::Coin) + Icons::Coin) << "two glyphs never become a sprite";
    EXPECT_EQ(two->Q(IconSprites::ImageClass), nullptr);
}

// Checks the whole glyph table against the atlas. The table holds code points while the lookup
// takes text, so each one is first encoded as UTF-8. The count is fixed on purpose: a glyph added
// to or dropped from the table has to be matched here.
TEST(IconTable, EveryNamedGlyphHasItsSpriteInTheAtlas) {
    // This test has no fixture, so it points the content folder at the real content itself and
    // clears the path at the end.
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    EXPECT_EQ(IconSprites::names().size(), 57u);
    for (const auto& [glyph, name] : IconSprites::names()) {
        std::string text;
        Platform::Utf8::Append(text, glyph);
        EXPECT_TRUE(IconSprites::Get(text).has_value()) << name;
    }
    Platform::Folder::Content().SetPath("");
}

// A binding lasts as long as the label stays attached. The test sets up one label for each case
// (plain, bound twice, with arguments, unbound, removed, moved) and then switches the language
// once to see which of them follow.
TEST_F(Kit, BoundLabelsFollowTheLanguageAndDetachedOnesDoNot) {
    auto box = UiKit::Into(UiKit::Box(), root());
    auto title = UiKit::Into(UiKit::Loc("settings.title"), *box);
    auto rebound = UiKit::Into(UiKit::Loc("settings.low"), *box);
    Localizer::Bind(rebound, "settings.high"); // the second binding replaces the first
    auto formatted = UiKit::Into(Localizer::Bind(std::make_shared<Label>(), "test.count", {std::int64_t{3}}), *box);
    // The key is added after the label was bound to it, so the label's text is checked only after
    // the switch, when it is resolved again and the argument 3 fills the placeholder.
    Loc::Add("test.count", "{0} cars", "{0} машины");
    auto direct = UiKit::Into(UiKit::Text("Fixed"), *box);
    auto leaving = UiKit::Into(UiKit::Loc("settings.shadows"), *box);
    auto moving = UiKit::Into(UiKit::Loc("settings.bloom"), *box);
    Frame();

    EXPECT_EQ(title->text(), "Settings");
    EXPECT_EQ(rebound->text(), "High");
    leaving->RemoveFromHierarchy(); // detached: its binding goes for good
    EXPECT_FALSE(Localizer::IsBound(*leaving));
    // Moving a label within its parent also changes the child list, but it must not count as a
    // removal, or reordering would quietly stop its translation.
    moving->BringToFront(); // no detach notice: the binding stays
    box->Insert(0, moving);
    EXPECT_TRUE(Localizer::IsBound(*moving));

    Loc::SetLanguage(Language::Russian);
    EXPECT_EQ(title->text(), "Настройки");
    EXPECT_EQ(rebound->text(), "Высокое");
    EXPECT_EQ(formatted->text(), "3 машины");
    EXPECT_EQ(direct->text(), "Fixed");
    EXPECT_EQ(leaving->text(), "Shadows") << "a detached label keeps its old text";
    EXPECT_EQ(moving->text(), "Свечение");
    root().Add(leaving); // attaching again does not bring the binding back
    Loc::SetLanguage(Language::English);
    EXPECT_EQ(leaving->text(), "Shadows");
    EXPECT_EQ(title->text(), "Settings");
    // An unknown key comes back as itself, so a missing text shows on screen by its name.
    EXPECT_EQ(Localizer::Resolve("missing.key"), "missing.key");
}

TEST_F(Kit, ModalOpensAndClosesOnItsTimers) {
    Modal modal(root(), "settings.title", true, {"settings-window"});
    // Added after the modal, so the modal is not the last child until Open moves it there.
    auto other = UiKit::Into(UiKit::Box(), root());
    int closed = 0;
    modal.closed.Add([&] { ++closed; });
    EXPECT_FALSE(modal.isOpen());
    EXPECT_TRUE(modal.root().HasClass("hidden"));
    EXPECT_TRUE(modal.window().HasClass("settings-window"));
    EXPECT_EQ(modal.window().Q<Label>("h2")->text(), "Settings");

    modal.Close(); // closed already: no event
    EXPECT_EQ(closed, 0);
    modal.Open();
    EXPECT_TRUE(modal.isOpen());
    EXPECT_FALSE(modal.root().HasClass("hidden"));
    EXPECT_EQ(root().children().back().get(), &modal.root()) << "brought in front of its siblings";
    // Opening takes two steps: the hidden class goes at once, and the open class comes only after
    // the delay. Closing runs the other way: the open class goes at once and hidden follows later.
    EXPECT_FALSE(modal.root().HasClass("modal--open"));
    Advance(Modal::OpenDelayMs);
    EXPECT_TRUE(modal.root().HasClass("modal--open"));

    modal.Close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(modal.root().HasClass("modal--open"));
    // With the delay of 220 ms this stops at 200. Reopening there and advancing 40 reaches 240,
    // past the moment when the first close would have hidden the modal.
    Advance(Modal::HideDelayMs - 20);
    EXPECT_FALSE(modal.root().HasClass("hidden"));
    modal.Open(); // again within 220 ms: the delayed hide is skipped
    Advance(40);
    EXPECT_FALSE(modal.root().HasClass("hidden"));
    EXPECT_TRUE(modal.root().HasClass("modal--open"));

    // The scrim closes it, as does the close button.
    const Platform::Ui::Rect scrim = modal.root().Q("scrim")->worldBound();
    // Pressed 20 units in from the scrim's corner, where the window does not cover it.
    panel->PointerDown(2, Pixel({scrim.x + 20.0f, scrim.y + 20.0f}));
    panel->PointerUp(2, Pixel({scrim.x + 20.0f, scrim.y + 20.0f}));
    EXPECT_EQ(closed, 2);
    Advance(Modal::HideDelayMs);
    EXPECT_TRUE(modal.root().HasClass("hidden"));
    modal.Open();
    Advance(Modal::OpenDelayMs);
    Tap(*modal.root().Q("btn--small"), 3);
    // The count has gone up by one for each real close: by call, by scrim and by button.
    EXPECT_EQ(closed, 3);
    (void)other;
}

// Follows three toasts on one clock: the first is shown at 0 ms, the other two at 1000. Each gets
// its show class after a short delay, loses it at 2200 ms of its own age and leaves the layer at
// 2600. The first is therefore gone at 2600, the others at 3600.
TEST_F(Kit, ToastsShowStackAndLeave) {
    Toasts toasts(root());
    EXPECT_EQ(toasts.layer().pickingMode, Platform::Ui::PickingMode::Ignore);
    toasts.Show("Saved", ToastKind::Good);
    Advance(1000);
    toasts.Show("No coins", ToastKind::Bad);
    toasts.Show("Hello", ToastKind::Info);
    ASSERT_EQ(toasts.layer().childCount(), 3);
    // This reference is good only while the toast is in the layer, so it is not read after the
    // removal below.
    Element& first = *toasts.layer().children()[0];
    EXPECT_TRUE(first.HasClass("toast--good"));
    EXPECT_TRUE(toasts.layer().children()[1]->HasClass("toast--bad"));
    // Compares the full class list: an info toast has no class for its kind, and the show class
    // has not arrived yet.
    EXPECT_EQ(toasts.layer().children()[2]->classes(), std::vector<std::string>{"toast"});
    EXPECT_TRUE(first.HasClass("toast--show"));
    EXPECT_FALSE(toasts.layer().children()[1]->HasClass("toast--show"));
    Advance(Toasts::ShowDelayMs);
    EXPECT_TRUE(toasts.layer().children()[1]->HasClass("toast--show"));
    // The clock stood at 1000 plus the show delay, so taking both off the show time lands exactly
    // on 2200.
    Advance(Toasts::ShowMs - 1000 - Toasts::ShowDelayMs); // 2200 ms after the first
    EXPECT_FALSE(first.HasClass("toast--show"));
    EXPECT_EQ(toasts.layer().childCount(), 3);
    Advance(Toasts::RemoveMs - Toasts::ShowMs);
    EXPECT_EQ(toasts.layer().childCount(), 2) << "the first left after 2600 ms";
    Advance(1000);
    EXPECT_EQ(toasts.layer().childCount(), 0);
}

TEST_F(Kit, ToggleFlipsOnPointerUp) {
    auto toggle = UiKit::Into(std::make_shared<ToggleSwitch>(false), root());
    std::vector<bool> seen;
    toggle->changed.Add([&](bool _value) { seen.push_back(_value); });
    // Code that loads a stored value into the control must not be answered with a change, or it
    // would be written straight back.
    toggle->setValue(true);
    EXPECT_TRUE(toggle->HasClass("toggle--on"));
    EXPECT_TRUE(seen.empty()) << "setting the value raises nothing";
    Frame();
    Tap(*toggle);
    // The second tap aims at the knob, a child, and still has to flip the toggle. Starting from
    // true, the two taps give false and then true.
    Tap(*toggle->Q("toggle__knob"));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(toggle->value());
    EXPECT_GE(toggle->layout().height, 44.0f) << "a touch target";
}

// Positions are worked out from the laid-out track, so Frame has to run before they are read. A
// press sets the value and takes the pointer; from then on the slider follows that pointer
// wherever it goes, until it is released.
TEST_F(Kit, SliderFollowsTheCapturedPointerOnly) {
    auto slider = UiKit::Into(std::make_shared<SliderBar>(1.5f), root());
    EXPECT_EQ(slider->value(), 1.0f) << "the start value is clamped";
    std::vector<float> seen;
    slider->changed.Add([&](float _value) { seen.push_back(_value); });
    Frame();
    const Platform::Ui::Rect track = slider->track().worldBound();
    auto x = [&](float _fraction) { return track.x + track.width * _fraction; };
    const float y = slider->worldBound().center().y;
    // Click at a quarter.
    panel->PointerDown(1, Pixel({x(0.25f), y}));
    panel->PointerUp(1, Pixel({x(0.25f), y}));
    // Press and release at the same spot give a single change, so the release adds none of its
    // own.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0], 0.25f, 1e-4f);
    // Drag from the middle beyond both ends; a second pointer is ignored.
    panel->PointerDown(2, Pixel({x(0.5f), y}));
    panel->PointerMove(3, Pixel({x(0.9f), y}));
    // The pointer is 200 units off in height as well: only the horizontal position counts during a
    // drag.
    panel->PointerMove(2, Pixel({track.x - 300.0f, y + 200.0f}));
    EXPECT_EQ(slider->value(), 0.0f) << "left of the track gives 0";
    panel->PointerMove(2, Pixel({track.xMax() + 300.0f, y}));
    EXPECT_EQ(slider->value(), 1.0f) << "right of it gives 1";
    panel->PointerUp(2, Pixel({track.xMax() + 300.0f, y}));
    // Counted after the release, so that both the stray move and the later setValue can be shown
    // to raise nothing.
    const std::size_t count = seen.size();
    panel->PointerMove(2, Pixel({x(0.5f), y}));
    EXPECT_EQ(seen.size(), count) << "after the release moves do nothing";
    Frame();
    // Fill and knob are placed with the same percentage, so the fill ends where the knob stands.
    EXPECT_EQ(*slider->Q("slider__fill")->inlineStyle().width, Platform::Ui::Length::Percent(100.0f));
    EXPECT_EQ(*slider->Q("slider__knob")->inlineStyle().left, Platform::Ui::Length::Percent(100.0f));
    slider->setValue(0.4f);
    EXPECT_EQ(seen.size(), count);
}

// The divisor is never below 1, which also guards a track that has no width yet. Here 0.25 units
// into a track of 0.5 gives 0.25 / 1 = 0.25, not 0.5.
TEST_F(Kit, ASliderTrackNarrowerThanOneUnitDividesByOne) {
    auto slider = UiKit::Into(std::make_shared<SliderBar>(0.0f), root());
    slider->track().style().width = Platform::Ui::Length::Px(0.5f);
    // Without this the track could grow beyond the half unit just set.
    slider->track().style().flexGrow = 0.0f;
    Frame();
    const float left = slider->track().worldBound().x;
    // Set takes a horizontal position in panel units, not a fraction.
    slider->Set(left + 0.25f);
    EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
}

// A tap on the tab already selected is reported too. The settings panel relies on this kind of
// pick when the stored value matches no tab and one is only shown as selected.
TEST_F(Kit, SegmentedRaisesEveryPickAlsoOfTheSelectedTab) {
    auto tabs = UiKit::Into(
        std::make_shared<Segmented>(1, std::vector<std::string>{"settings.low", "settings.medium", "settings.high"}),
        root());
    std::vector<int> seen;
    tabs->changed.Add([&](int _index) { seen.push_back(_index); });
    ASSERT_EQ(tabs->items().size(), 3u);
    EXPECT_EQ(tabs->items()[1]->text(), "Medium");
    EXPECT_TRUE(tabs->items()[1]->HasClass("tab--selected"));
    Frame();
    Tap(*tabs->items()[2]);
    Tap(*tabs->items()[2]);
    EXPECT_EQ(seen, (std::vector<int>{2, 2}));
    EXPECT_TRUE(tabs->items()[2]->HasClass("tab--selected"));
    EXPECT_FALSE(tabs->items()[1]->HasClass("tab--selected"));
    // An index beyond the last tab is accepted and leaves none selected; like other values set
    // from code, it raises no change.
    tabs->setIndex(7);
    for (const auto& tab : tabs->items()) EXPECT_FALSE(tab->HasClass("tab--selected"));
    EXPECT_EQ(seen.size(), 2u);
}

// The safe rectangle is measured from the bottom left corner: y = 60 with a height of 1020 reaches
// the top at 1080, so the inset of 60 belongs to the bottom. With the extra 10 this gives 120 + 10
// = 130 on the left, 60 + 10 = 70 at the bottom and 10 on the other two sides.
TEST_F(Kit, SafeAreaPadsByTheScreensInsets) {
    // A notch of 120 pixels on the left and a bar of 60 pixels at the bottom; 1 unit is 1 pixel here.
    panel->SetScreen({2400.0f, 1080.0f}, Platform::Ui::Rect{120.0f, 60.0f, 2280.0f, 1020.0f});
    auto hud = UiKit::Into(UiKit::Box(), root());
    hud->style().flexGrow = 1.0f;
    SafeArea::Apply(*hud, 10.0f);
    Frame();
    const Platform::Ui::Edges& padding = hud->resolvedPadding();
    EXPECT_FLOAT_EQ(padding.left, 130.0f);
    EXPECT_FLOAT_EQ(padding.top, 10.0f);
    EXPECT_FLOAT_EQ(padding.right, 10.0f);
    EXPECT_FLOAT_EQ(padding.bottom, 70.0f);
    // Another screen with other insets: the geometry change that comes with it brings them in.
    panel->SetScreen({2340.0f, 1080.0f}, Platform::Ui::Rect{0.0f, 0.0f, 2240.0f, 1080.0f});
    // Two frames are run: the first brings the changed geometry, and the second resolves the
    // padding written in answer to it.
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(hud->resolvedPadding().left, 10.0f);
    EXPECT_FLOAT_EQ(hud->resolvedPadding().right, 110.0f);
    // Off a panel Update writes nothing.
    auto loose = UiKit::Box();
    SafeArea::Update(*loose, 5.0f);
    EXPECT_FALSE(loose->inlineStyle().paddingLeft.has_value());
}

// A rewarded-ads provider made of the stand-in SDK under the mediation provider.
class AdButtons : public UiTest::Screen {
protected:
    // The SDK and the analytics are declared before the provider that is built on them, so they
    // outlive it.
    Sdk::StandInAds sdk;
    Sdk::JsonLinesAnalytics analytics{::testing::TempDir()};
    std::unique_ptr<Sdk::MediationAds> provider;

    void SetUp() override {
        UiTest::Screen::SetUp();
        // In manual mode an ad stays open until the test calls Earn or Close, which lets a test
        // look at the button while the ad is showing.
        sdk.outcome = Sdk::StandInAds::Outcome::Manual;
        provider = std::make_unique<Sdk::MediationAds>(sdk, analytics);
        provider->Init(Sdk::SdkConfig{});
        Ads::provider = provider.get();
    }
    void TearDown() override {
        // The global pointer is cleared while the provider still exists. A later test also expects
        // to find it null.
        Ads::provider = nullptr;
        UiTest::Screen::TearDown();
    }
};

// Walks a single-use button through its states: disabled without an ad, enabled by the refresh
// timer, busy during the ad, back after an ad closed without a reward, and hidden after a reward.
// The last argument of Create, false here, is what makes it single-use.
TEST_F(AdButtons, ASingleUseButtonPaysOnceThenHides) {
    int paid = 0;
    sdk.rewardedReady = false;
    auto button = UiKit::Into(AdButton::Create(
                                  "x2", "multiply_run", [&] { ++paid; }, false),
                              root());
    EXPECT_TRUE(button->HasClass("btn--ad"));
    EXPECT_FALSE(button->HasClass("btn--icon"));
    EXPECT_EQ(button->Q<Label>("btn__label")->text(), "x2");
    EXPECT_EQ(button->Q<Label>("btn__icon")->text(), AdButton::VideoIcon);
    EXPECT_FALSE(button->enabledSelf()) << "no ad ready";
    Frame();
    // A tap on the disabled button must not reach the SDK, which the count of shown ads proves.
    Tap(*button);
    EXPECT_EQ(sdk.rewardedShown, 0);
    sdk.rewardedReady = true;
    Advance(AdButton::RefreshMs);
    EXPECT_TRUE(button->enabledSelf()) << "enabled within 500 ms of an ad becoming ready";

    // Not earned: nothing paid, the button stays and comes back.
    Tap(*button);
    EXPECT_EQ(sdk.rewardedShown, 1);
    EXPECT_FALSE(button->enabledSelf()) << "busy while the ad shows";
    Advance(AdButton::RefreshMs);
    EXPECT_FALSE(button->enabledSelf()) << "the refresh leaves a showing ad alone";
    // Closing without Earn is an ad broken off early: the button is enabled at once, without
    // waiting for the next refresh.
    sdk.Close();
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(button->enabledSelf());
    EXPECT_FALSE(button->HasClass("hidden"));

    // Earned: paid once, hidden for good.
    Tap(*button);
    sdk.Earn();
    sdk.Close();
    EXPECT_EQ(paid, 1);
    EXPECT_TRUE(button->HasClass("hidden"));
    // One more refresh, because the timer must not bring a used button back.
    Advance(AdButton::RefreshMs);
    EXPECT_TRUE(button->HasClass("hidden"));
}

// Even with an ad ready the button stays disabled until its predicate agrees, and the predicate is
// asked again at the refresh. No time passes between the two rounds of the loop, so the button has
// to be ready again as soon as an ad closes.
TEST_F(AdButtons, ARepeatableButtonAsksItsPredicate) {
    int paid = 0;
    bool allowed = false;
    auto button = UiKit::Into(AdButton::Create(
                                  "Bonus", "garage_bonus", [&] { ++paid; }, true, [&] { return allowed; }),
                              root());
    EXPECT_FALSE(button->enabledSelf());
    allowed = true;
    Advance(AdButton::RefreshMs);
    ASSERT_TRUE(button->enabledSelf());
    for (int i = 0; i < 2; ++i) {
        Tap(*button);
        sdk.Earn();
        sdk.Close();
    }
    EXPECT_EQ(paid, 2);
    EXPECT_FALSE(button->HasClass("hidden"));
    EXPECT_TRUE(button->enabledSelf());
}

TEST_F(AdButtons, TheLoudButtonPulsesAndRestartsItsShine) {
    auto button = UiKit::Into(AdButton::CreateLoud("x3", "multiply_stage", [] {}), root());
    EXPECT_TRUE(button->HasClass("btn--lime") && button->HasClass("btn--big") && button->HasClass("btn--pulse"));
    Element* shine = button->Q("shine");
    ASSERT_NE(shine, nullptr);
    // The pulse switches between up and down every PulseMs. On the way up the shine loses its run
    // class and gets it back ShineRestartMs later; the gap lets the sweep start from the
    // beginning. The last advance covers the rest of the interval, so the pulse comes down again.
    Advance(AdButton::PulseMs);
    EXPECT_TRUE(button->HasClass("btn--pulse-up"));
    EXPECT_FALSE(shine->HasClass("shine--run"));
    Advance(AdButton::ShineRestartMs);
    EXPECT_TRUE(shine->HasClass("shine--run"));
    Advance(AdButton::PulseMs - AdButton::ShineRestartMs);
    EXPECT_FALSE(button->HasClass("btn--pulse-up"));
    sdk.rewardedReady = false; // disabled: the pulse stays down
    Advance(AdButton::PulseMs);
    Advance(AdButton::PulseMs);
    EXPECT_FALSE(button->HasClass("btn--pulse-up"));
}

// Neither button is on a panel and no time passes, so the hiding has to happen during creation.
TEST_F(Kit, WithoutAnAdsProviderEveryAdButtonIsHidden) {
    ASSERT_EQ(Ads::provider, nullptr);
    auto plain = AdButton::Create(
        "x2", "multiply_run", [] {}, false);
    auto loud = AdButton::CreateLoud("x2", "multiply_run", [] {});
    EXPECT_TRUE(plain->HasClass("hidden"));
    EXPECT_TRUE(loud->HasClass("hidden"));
}

// The smallest extension the registry can sort: only the order differs between tiles.
struct Tile : IGarageExtension {
    explicit Tile(int _order) : m_order(_order) {}
    std::string labelKey() override { return "tile"; }
    std::string icon() override { return Icons::Flag; }
    int order() override { return m_order; }
    bool visible() override { return true; }
    std::string badge() override { return {}; }
    void Open(GarageScreen&, Element&) override {}
    int m_order;
};

// Does nothing when attached; the test below compares these by address only.
struct Part : IHudExtension {
    void Attach(HudScreen&, Element&, Gameplay::GameSession&) override {}
    void Detach() override {}
};

// Garage tiles are sorted by their order, so 20, 10 and 5 come out as 5, 10, 20, while HUD parts
// keep the order in which they were registered. Both lists are compared whole, so nothing else may
// have been registered earlier in the same process.
TEST(UiExtensionsRegistry, TilesStaySortedAndNothingIsListedTwice) {
    // Static, because the registry keeps plain pointers that stay listed after the test ends.
    static Tile missions(20), scenarios(10), online(5);
    static Part career, net;
    UiExtensions::Register(&missions);
    UiExtensions::Register(&scenarios);
    UiExtensions::Register(&online);
    UiExtensions::Register(&scenarios);
    std::vector<int> orders;
    for (IGarageExtension* tile : UiExtensions::garage) orders.push_back(tile->order());
    EXPECT_EQ(orders, (std::vector<int>{5, 10, 20}));
    UiExtensions::Register(&net);
    UiExtensions::Register(&career);
    UiExtensions::Register(&net);
    EXPECT_EQ(UiExtensions::hud, (std::vector<IHudExtension*>{&net, &career}));
    EXPECT_FALSE(UiExtensions::vehicleUnlockText);
    EXPECT_FALSE(UiExtensions::openVehicleUnlock);
}

} // namespace

namespace {

// The open class is put on by a delayed step. If the modal is closed before that step runs, the
// step has to notice, or a closing modal would be shown as open.
TEST_F(Kit, AModalClosedWithinItsOpeningFrameIsNotMarkedOpen) {
    Modal modal(root(), "", false);
    EXPECT_EQ(modal.root().Q("modal__header"), nullptr) << "no title and no close button: no header";
    modal.Open();
    modal.Close();
    Advance(Modal::OpenDelayMs);
    EXPECT_FALSE(modal.root().HasClass("modal--open"));
    Advance(Modal::HideDelayMs);
    EXPECT_TRUE(modal.root().HasClass("hidden"));
}

// A player who has watched the ad gets the reward even if the screen with the button is gone by
// then. The payment therefore cannot depend on the element being alive.
TEST_F(AdButtons, AButtonGoneWhileItsAdShowsStillPays) {
    int paid = 0;
    auto button = UiKit::Into(AdButton::Create(
                                  "x2", "multiply_run", [&] { ++paid; }, false),
                              root());
    Frame();
    Tap(*button);
    ASSERT_TRUE(sdk.rewardedOpen);
    button->RemoveFromHierarchy();
    // Drops the test's own reference, after the tree has already let the button go.
    button.reset();
    sdk.Earn();
    sdk.Close();
    EXPECT_EQ(paid, 1);
}

} // namespace

// A relative path is looked up below the resources folder of the content, while one that starts
// with a slash is used as it stands, which allows pictures from outside the content.
TEST(UiKitBackground, ContentPicturesAreFoundBelowTheResourcesAndFullPathsKept) {
    Platform::Folder::Content().SetPath(BENTFOLD_CONTENT_DIR);
    Platform::Ui::Element e;
    UiKit::SetBackground(e, "Maps/Polygon/Preview.png");
    EXPECT_EQ(e.inlineStyle().backgroundImage->path, std::string(BENTFOLD_CONTENT_DIR) + "/resources/Maps/Polygon/Preview.png");
    EXPECT_TRUE(std::filesystem::exists(e.inlineStyle().backgroundImage->path));
    UiKit::SetBackground(e, "/mods/car/preview.png");
    EXPECT_EQ(e.inlineStyle().backgroundImage->path, "/mods/car/preview.png");
    UiKit::SetBackground(e, "");
    // An empty path still writes the inline style, as an empty picture, so the one set before does
    // not remain.
    EXPECT_TRUE(e.inlineStyle().backgroundImage->empty());
}
