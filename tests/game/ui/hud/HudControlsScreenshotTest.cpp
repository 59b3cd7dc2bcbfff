/*
 * Takes screenshots of the HUD controls in several states, in two languages and at two
 * resolutions, and checks one pixel of a speedometer needle. Build lays out the controls, puts one
 * finger on the wheel and one on the stick, and moves the clock on before the picture is taken.
 * The test then lifts the fingers and empties the root, so that the next language starts from a
 * fresh board.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HudTestSupport.h"
#include "ScreenshotSupport.h"
#include "game/core/localization/Loc.h"
#include "game/ui/hud/HoldButton.h"
#include "game/ui/hud/SlowMotionControl.h"
#include "game/ui/hud/Speedometer.h"
#include "game/ui/hud/SteeringWheelControl.h"
#include "game/ui/hud/VirtualStick.h"
#include "game/ui/kit/IconSprites.h"
#include "game/ui/kit/Icons.h"

using namespace Bentfold;
using namespace Bentfold::UI;
using Platform::Vec2;
using Platform::Ui::Element;
using Platform::Ui::Length;

namespace {

const char* const SlowIcon = "\xEE\x81\xA8"; // U+E068

// The six HUD controls in their states, laid out in two rows over the scene stand-in.
class HudControlShots : public UiTest::Offscreen<UiTest::Screen> {
protected:
    // Each slow motion control reads and writes its own value through its callbacks, so the open
    // and the closed one cannot affect each other.
    float slowOpen = 0.35f;
    float slowClosed = 0.5f;
    // The speedometer whose needle is looked up in the picture; Build replaces it on each call.
    std::shared_ptr<Speedometer> driving;

    std::shared_ptr<Element> Row(Element& _parent) {
        auto row = UiKit::Into(UiKit::Box({"row"}), _parent);
        row->style().marginBottom = Length::Px(40.0f);
        row->style().alignItems = Platform::Ui::Align::Center;
        return row;
    }
    // Hands back the same pointer with its concrete type, so it can be nested in Into and the
    // result still offers the control's own methods.
    template <class T> std::shared_ptr<T> Spaced(std::shared_ptr<T> _e) {
        _e->style().marginRight = Length::Px(40.0f);
        return _e;
    }

    void Build() {
        auto board = UiKit::Into(UiKit::Box({}), root());
        // Sized from the panel rather than by fixed numbers, so the board fills it at each
        // resolution.
        HudTest::Place(*board, 0.0f, 0.0f, panel->size().x, panel->size().y);
        board->style().paddingLeft = board->style().paddingTop = Length::Px(60.0f);

        auto buttons = Row(*board);
        UiKit::Into(Spaced(std::make_shared<HoldButton>(Icons::Up, Classes{"hold--art"})), *buttons);
        // Set(true) shows the held look without using up a pointer; the two real fingers are kept
        // for the wheel and the stick.
        UiKit::Into(Spaced(std::make_shared<HoldButton>(Icons::Down, Classes{"hold--art"})), *buttons)->Set(true);
        UiKit::Into(Spaced(std::make_shared<HoldButton>(Icons::Rotate, Classes{"hold--small", "hold--round"})),
                    *buttons);
        UiKit::Into(Spaced(std::make_shared<HoldButton>("", Classes{"hold--hand"})), *buttons)->Set(true);
        auto open = UiKit::Into(Spaced(std::make_shared<SlowMotionControl>(
                                    SlowIcon, [this] { return slowOpen; }, [this](float _v) { slowOpen = _v; })),
                                *buttons);
        open->Open();
        UiKit::Into(Spaced(std::make_shared<SlowMotionControl>(
                        SlowIcon, [this] { return slowClosed; }, [this](float _v) { slowClosed = _v; })),
                    *buttons);

        auto dials = Row(*board);
        driving = UiKit::Into(Spaced(std::make_shared<Speedometer>()), *dials);
        driving->Set(87.4f, 2, 0.62f, false, true);
        UiKit::Into(Spaced(std::make_shared<Speedometer>()), *dials)->Set(164.0f, 4, 0.93f, false, true);
        UiKit::Into(Spaced(std::make_shared<Speedometer>()), *dials)->Set(0.0f, 0, 0.0f, false, false);
        wheel = UiKit::Into(Spaced(std::make_shared<SteeringWheelControl>()), *dials);
        stick = UiKit::Into(Spaced(std::make_shared<VirtualStick>()), *dials);
        // The finger positions below come from worldBound, which needs this layout pass first.
        Frame();
        IconSprites::Get(Icons::Up);
        // A finger on the wheel, turned right, and one on the stick, pushed up and right.
        const Vec2 c = wheel->worldBound().center();
        panel->PointerDown(1, Pixel(c + Vec2{0.0f, -100.0f}));
        // The finger goes from straight above the centre to 100 right and 60 up, about 59 degrees
        // clockwise, which leaves room above the 30 the test asks for.
        panel->PointerMove(1, Pixel(c + Vec2{100.0f, -60.0f}));
        const Vec2 s = stick->worldBound().center();
        panel->PointerDown(2, Pixel(s));
        // Panel y grows downwards, so -90 is a push up, while the stick reports up as a positive
        // y. Both fingers stay down for the picture.
        panel->PointerMove(2, Pixel(s + Vec2{70.0f, -90.0f}));
        Advance(500); // past the transitions
        Advance(IconSprites::SyncIntervalMs);
    }

    std::shared_ptr<SteeringWheelControl> wheel;
    std::shared_ptr<VirtualStick> stick;
};

TEST_P(HudControlShots, EveryControlInBothLanguages) {
    for (Language language : {Language::English, Language::Russian}) {
        // Set before Build, so the controls are created with the language already in place.
        Loc::SetLanguage(language);
        Build();
        EXPECT_GT(wheel->angle(), 30.0f);
        EXPECT_GT(stick->value().y, 0.5f);
        const std::string name = Shot(std::string("hud-controls-") + (language == Language::Russian ? "ru" : "en"));
        ASSERT_TRUE(lastImage.has_value());
        // The painted needle shows where its path says: red near its inner end (further out the
        // number labels stand over it).
        const Platform::Ui::Rect content = driving->contentRect();
        // Half the shorter side less 6: a content box 212 across gives r = 100, and the sampled
        // point then lies 0.52 * 100 + 4 = 56 from the centre.
        const float r = std::min(content.width, content.height) / 2.0f - 6.0f;
        const float angle = Speedometer::Start + Speedometer::Sweep * driving->rpm01();
        // The point is computed in the dial's own space, then taken to the panel and finally to
        // screen pixels, which the image is indexed by.
        const Vec2 mid = driving->LocalToWorld(Speedometer::Polar(content.center(), 0.52f * r + 4.0f, angle));
        const Vec2 pixel = Pixel(mid);
        const Platform::Image::Pixel seen = lastImage->GetPixel(static_cast<int>(pixel.x), static_cast<int>(pixel.y));
        EXPECT_GT(seen.r, 200) << name;
        // Low green tells the red needle from a white or light label, which would pass the red
        // check as well.
        EXPECT_LT(seen.g, 110) << name;
        panel->PointerUp(1, {0.0f, 0.0f});
        panel->PointerUp(2, {0.0f, 0.0f});
        root().Clear();
        // Clear empties the whole root, so the scene has to be put back as the backdrop for the
        // next round.
        root().Add(scene);
    }
}

// Two sizes with two languages each make four pictures.
INSTANTIATE_TEST_SUITE_P(Resolutions, HudControlShots,
                         ::testing::Values(UiTest::ShotSize{2400, 1080, "2400x1080"},
                                           UiTest::ShotSize{1280, 720, "1280x720"}),
                         UiTest::ShotSizeName);

} // namespace
