/*
 * Renders small UI trees with the OpenGL ES renderer and checks single pixels of the pictures read
 * back. The fixture makes the window, the frame renderer, the UI renderer and a panel, and hooks
 * the UI into each frame through the frame renderer's overlay callback. A test fills the
 * document's root with styled elements and calls Shot, which updates the panel, renders, reads the
 * pixels back and saves a PNG. Time moves only by the milliseconds handed to the panel, so a
 * transition can be stopped at an exact point. The checked coordinates follow from the boxes in
 * the style sheets, so the two have to change together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "LeakSuppressions.h"
#include "platform/files/Files.h"
#include "platform/render/Image.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StyleSheet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/gl/UiGlRenderer.h"

namespace {

using Platform::Vec2;
using namespace Platform::Ui;

// Window, panel and picture share this size, which is what lets the checks use style sheet
// coordinates as picture coordinates.
constexpr int Width = 480;
constexpr int Height = 320;

// The placed boxes keep clear of each other, so a check sees one element over the screen's
// background. The fader, for example, covers x 120 to 200 and y 240 to 300, which puts its centre
// at (160, 270).
const char* const Sheet = R"(
.screen { width: 100%; height: 100%; background-color: #202830; }
.abs { position: absolute; }
.card { left: 10px; top: 10px; width: 120px; height: 70px; background-color: #2040c0;
        border-width: 6px; border-color: #ff2020; border-radius: 24px; }
.latin { left: 140px; top: 10px; font-size: 22px; color: #ffffff; }
.cyrillic { left: 140px; top: 40px; font-size: 22px; color: #ffffff; }
.icon { left: 300px; top: 10px; font-size: 40px; color: #ffd040; font-family: MaterialIcons-Regular; }
.button { left: 350px; top: 10px; width: 110px; height: 36px; background-color: #406040; color: #ffffff;
          font-size: 18px; text-align: middle-center; border-radius: 8px; }
.field { left: 350px; top: 56px; width: 110px; height: 30px; background-color: #ffffff; color: #000000;
         font-size: 18px; padding-left: 4px; }
.picture { left: 10px; top: 100px; width: 80px; height: 80px; background-image-tint: #ff8080; }
.dial { left: 100px; top: 100px; width: 120px; height: 120px; }
.star { left: 230px; top: 110px; width: 60px; height: 60px; }
.scroll { left: 300px; top: 100px; width: 160px; height: 100px; background-color: #101010; }
.row { height: 30px; margin-bottom: 4px; background-color: #e0e0e0; }
.turned { left: 20px; top: 240px; width: 50px; height: 50px; background-color: #ffff00; rotate: 45deg; }
.fader { left: 120px; top: 240px; width: 80px; height: 60px; background-color: #00ff00; opacity: 1;
         transition-property: opacity; transition-duration: 0.2s; transition-timing-function: linear; }
.fader.gone { opacity: 0; }
)";

// A gauge as the HUD paints it: face, track, value arc, ticks and the needle.
void PaintDial(const Element& _element, Painter& _painter) {
    // For the 120 px dial of the test the radius is 120 / 2 - 6 = 54, and the centre lands at
    // (160, 160) in the picture.
    const Rect content = _element.contentRect();
    const Vec2 c = content.center();
    const float radius = std::min(content.width, content.height) / 2.0f - 6.0f;
    // Panel y grows downwards, so angles run clockwise on the screen: 0 is right, 90 is down and
    // 270 is straight up.
    auto polar = [&](float _r, float _degrees) {
        const float radians = _degrees * std::numbers::pi_v<float> / 180.0f;
        return Vec2{c.x + _r * std::cos(radians), c.y + _r * std::sin(radians)};
    };
    // At alpha 0.9 a tenth of the background shows through the face: red becomes 0.05 * 0.9 * 255
    // + 0.1 * 0x20, about 15, which is the 0x0f the test looks for.
    _painter.fillColor = {0.05f, 0.06f, 0.08f, 0.9f};
    _painter.BeginPath();
    _painter.Arc(c, radius, 0.0f, 360.0f);
    _painter.Fill();
    // Butt caps end the track and the value arc exactly at their angles; round ones would reach
    // past them by half the line width.
    _painter.lineCap = LineCap::Butt;
    _painter.lineWidth = 6.0f;
    _painter.strokeColor = {1.0f, 1.0f, 1.0f, 0.12f};
    _painter.BeginPath();
    // The end angle is 405 rather than 45 so that the sweep runs 270 degrees clockwise over the
    // top and leaves its gap at the bottom.
    _painter.Arc(c, radius - 4.0f, 135.0f, 405.0f);
    _painter.Stroke();
    _painter.strokeColor = {0.22f, 0.84f, 1.0f, 1.0f};
    _painter.BeginPath();
    // Ends at 270, half of the 270 degree sweep, to agree with the needle, which points there too.
    _painter.Arc(c, radius - 4.0f, 135.0f, 270.0f);
    _painter.Stroke();
    // 17 ticks bound 16 steps of 16.875 degrees. Even ones are 16 px long and bright, odd ones 8
    // px and faint. Tick 8 falls at 135 + 135 = 270 degrees, right under the needle.
    for (int i = 0; i <= 16; ++i) {
        const float angle = 135.0f + static_cast<float>(i) * 270.0f / 16.0f;
        _painter.lineWidth = i % 2 == 0 ? 3.0f : 2.0f;
        _painter.strokeColor = {1.0f, 1.0f, 1.0f, i % 2 == 0 ? 0.9f : 0.45f};
        _painter.BeginPath();
        _painter.MoveTo(polar(radius - 14.0f, angle));
        _painter.LineTo(polar(radius - (i % 2 == 0 ? 30.0f : 22.0f), angle));
        _painter.Stroke();
    }
    // The needle comes last so that its 5 px red line covers the 3 px white tick at the same
    // angle; painted earlier, it would show white where the test expects red.
    _painter.lineCap = LineCap::Round;
    _painter.lineWidth = 5.0f;
    _painter.strokeColor = {1.0f, 0.25f, 0.3f, 1.0f};
    _painter.BeginPath();
    _painter.MoveTo(polar(0.52f * radius, 270.0f));
    _painter.LineTo(polar(radius - 16.0f, 270.0f));
    _painter.Stroke();
}

void PaintStar(const Element& _element, Painter& _painter) {
    // Points are measured from the element's own top left corner, so only the size of the content
    // box is needed.
    const float w = _element.contentRect().width, h = _element.contentRect().height;
    _painter.lineJoin = LineJoin::Miter;
    // The outline grows with the star, 2.1 px at a width of 60, but never gets thinner than 1.5
    // px.
    _painter.lineWidth = std::max(1.5f, 0.035f * w);
    _painter.BeginPath();
    // Ten corners, 36 degrees apart, alternate between the outer and the inner radius, 28.2 and
    // about 13 px at a width of 60. Starting at -90 degrees puts the first tip at the top.
    for (int i = 0; i < 10; ++i) {
        const float radians = (36.0f * static_cast<float>(i) - 90.0f) * std::numbers::pi_v<float> / 180.0f;
        const float r = i % 2 == 0 ? 0.47f * w : 0.47f * w * 0.46f;
        const Vec2 point{0.5f * w + r * std::cos(radians), 0.53f * h + r * std::sin(radians)};
        if (i == 0) {
            _painter.MoveTo(point);
        } else {
            _painter.LineTo(point);
        }
    }
    // Closing the path gives the last corner a mitre join like the others instead of two loose
    // line ends. Fill and Stroke then use this same path, with the outline on top.
    _painter.ClosePath();
    _painter.fillColor = {1.0f, 0.79f, 0.16f, 1.0f};
    _painter.Fill();
    _painter.strokeColor = {1.0f, 0.95f, 0.62f, 1.0f};
    _painter.Stroke();
}

using Pixel = Platform::Image::Pixel;

// The pixel at panel position (x, y) (the panel is at scale 1).
Pixel At(const Platform::Image& _image, int _x, int _y) { return _image.GetPixel(_x, _y); }

// The tolerance is inclusive and counts for each channel by itself, so by default an expected 0x20
// accepts up to 72. Alpha is not compared.
bool Near(Pixel _pixel, int _r, int _g, int _b, int _tolerance = 40) {
    return std::abs(_pixel.r - _r) <= _tolerance && std::abs(_pixel.g - _g) <= _tolerance &&
           std::abs(_pixel.b - _b) <= _tolerance;
}

// How many pixels of a panel rectangle are brighter than `_level` (0..255) in every channel.
int Bright(const Platform::Image& _image, int _x0, int _y0, int _x1, int _y1, int _level = 200) {
    // The right and bottom edges are exclusive: x from 140 to 290 looks at 150 columns.
    int count = 0;
    for (int y = _y0; y < _y1; ++y) {
        for (int x = _x0; x < _x1; ++x) {
            const Pixel p = _image.GetPixel(x, y);
            count += p.r > _level && p.g > _level && p.b > _level ? 1 : 0;
        }
    }
    return count;
}

class UiGl : public ::testing::Test {
protected:
    // A failed ASSERT leaves this method early. GoogleTest then skips the test body but still runs
    // TearDown, which therefore has to cope with members that were never made.
    void SetUp() override {
        // Has to be set before the window makes its context, since Mesa looks at it then. The last
        // argument 0 keeps a value the caller has already put in the environment.
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        window = Platform::Window::Create({"ui", Width, Height, true, false});
        ASSERT_NE(window, nullptr) << "no offscreen window with an OpenGL ES 3.0 context";
        RenderTest::KeepDriverLoaded();
        renderer = Platform::GlRenderer::Create(*window);
        ASSERT_NE(renderer, nullptr);
        ui = UiGlRenderer::Create();
        ASSERT_NE(ui, nullptr);
        fonts.LoadBundled(BENTFOLD_CONTENT_DIR);
        // The panel gets a plain pointer to the measurer, so the measurer has to outlive it;
        // TearDown drops the panel while the measurer member still exists.
        panel = std::make_unique<Panel>(PanelSettings{}, &measurer);
        panel->SetScreen({static_cast<float>(Width), static_cast<float>(Height)});
        document.SetPanel(panel.get());
        // Called while the frame renders. Build goes first because Draw takes both the list it
        // fills and the builder's atlas. The callback reads the panel through this, so no frame
        // may be rendered after the panel is gone.
        renderer->overlay = [this](int _width, int _height) {
            builder.Build(*panel, list);
            ui->Draw(list, builder.atlas(), panel->scale(), _width, _height);
        };
    }

    // Undoes SetUp from the inside out: the document leaves the panel before the panel is
    // destroyed, and both renderers go while the window they draw to still exists.
    void TearDown() override {
        document.SetPanel(nullptr);
        panel.reset();
        ui.reset();
        renderer.reset();
        window.reset();
    }

    // Draws a frame at `_nowMs` and gives back its picture, also written to the build tree.
    Platform::Image Shot(const std::string& _name, std::int64_t _nowMs) {
        // The update has to come before Render, because the overlay draws the panel in the state
        // this call leaves it in.
        panel->Update(_nowMs);
        // Only the size is set, so the UI stands on the frame's plain background. The hole check
        // in the last test counts on that being near black.
        Platform::RenderFrame frame;
        frame.width = Width;
        frame.height = Height;
        renderer->Render(frame);
        std::optional<Platform::Image> image = renderer->ReadPixels();
        EXPECT_TRUE(image.has_value());
        // The failure is already recorded above; a picture of the full size keeps the caller's
        // pixel look-ups within range.
        if (!image) return Platform::Image(Width, Height);
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + _name + ".png");
        return *image;
    }

    // Makes an element, gives it the shared "abs" class and one of its own, and hangs it under the
    // parent. The parent keeps the element alive, so callers may ignore the result.
    template <class T, class... Args>
    std::shared_ptr<T> Add(Element& _parent, std::string_view _class, Args&&... _args) {
        auto element = std::make_shared<T>(std::forward<Args>(_args)...);
        element->AddClass("abs");
        element->AddClass(_class);
        _parent.Add(element);
        return element;
    }

    std::unique_ptr<Platform::Window> window;
    std::unique_ptr<Platform::GlRenderer> renderer;
    std::unique_ptr<UiGlRenderer> ui;
    // Has to be declared before the measurer, whose initialiser uses it: members are initialised
    // in the order of their declaration.
    FontLibrary fonts;
    TextMeasurer measurer{fonts};
    std::unique_ptr<Panel> panel;
    Document document;
    DrawListBuilder builder;
    DrawList list;
};

// Takes pictures at 1000, 1016, 1116 and 1300 ms. The one at 1116 serves nearly all checks; the
// others exist for the fade.
TEST_F(UiGl, TestScreenWithEveryElementKind) {
    // A 4 x 4 picture: white left half, black right half.
    Platform::Image checker(4, 4, {255, 255, 255, 255});
    for (int y = 0; y < 4; ++y) {
        for (int x = 2; x < 4; ++x) checker.SetPixel(x, y, {0, 0, 0, 255});
    }
    // The source picture is written before the first Shot, so the folder may not exist yet.
    Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
    const std::string picturePath = std::string(BENTFOLD_SCREENSHOT_DIR) + "/picture-source.png";
    ASSERT_TRUE(checker.WritePng(picturePath));

    Element& root = document.root();
    root.AddStyleSheet(StyleSheet::Parse(Sheet, "test screen"));
    auto screen = std::make_shared<Element>();
    screen->AddClass("screen");
    root.Add(screen);
    Add<Element>(*screen, "card");
    Add<Label>(*screen, "latin", "Bentfold UI");
    Add<Label>(*screen, "cyrillic", "Привет, мир");
    Add<Label>(*screen, "icon", "\xEE\xA0\xB8"); // U+E838, the star icon
    Add<Button>(*screen, "button", std::function<void()>{}, "OK");
    Add<TextField>(*screen, "field", "Имя");
    auto picture = Add<Platform::Ui::Image>(*screen, "picture");
    // The 4 x 4 picture fills a box of 80 x 80, so its halves meet at x = 50. The checks at x = 25
    // and x = 75 stay well away from that seam, where filtering may mix the colours.
    picture->SetImage({picturePath, 4.0f, 4.0f, {}});
    auto dial = Add<Element>(*screen, "dial");
    // The callback is stored in the element itself, so it captures a plain pointer; a shared_ptr
    // would make the element own itself and never be freed.
    dial->generateVisualContent = [element = dial.get()](Painter& _painter) { PaintDial(*element, _painter); };
    auto star = Add<Element>(*screen, "star");
    star->generateVisualContent = [element = star.get()](Painter& _painter) { PaintStar(*element, _painter); };
    auto scroll = Add<ScrollView>(*screen, "scroll");
    // Six rows of 30 px with 4 px margins come to about 200 px in a view of 100 px, enough to
    // scroll and to be clipped at the bottom.
    for (int i = 0; i < 6; ++i) {
        auto row = std::make_shared<Element>();
        row->AddClass("row");
        scroll->Add(row);
    }
    Add<Element>(*screen, "turned");
    auto fader = Add<Element>(*screen, "fader");

    // Lays out the tree once, so the scroll view and its rows have sizes before the offset is set.
    panel->Update(1000);
    scroll->SetScrollOffset({0.0f, 17.0f}); // the first row is partly scrolled out
    Platform::Image first = Shot("ui-screen-start", 1000);
    EXPECT_TRUE(Near(At(first, 160, 270), 0, 255, 0)) << "the fader before its transition";

    // The update at 1016 is the first to see this class, so the fade runs from 1016 to 1216 and
    // the picture at 1116 is 100 ms into it.
    fader->AddClass("gone");
    Shot("ui-screen-transition-begins", 1016);
    const Platform::Image shot = Shot("ui-screen", 1116); // half way through the 200 ms fade

    // The rounded card: blue inside, red border along the top, the square corner left empty.
    EXPECT_TRUE(Near(At(shot, 70, 45), 0x20, 0x40, 0xc0)) << "card inside";
    // The border takes y 10 to 16, and x = 70 is the middle of the card, far from the round
    // corners.
    EXPECT_TRUE(Near(At(shot, 70, 12), 0xff, 0x20, 0x20)) << "card border";
    // The corner's arc has its centre at (34, 34) and a radius of 24, while this pixel is about 32
    // px away from it.
    EXPECT_TRUE(Near(At(shot, 11, 11), 0x20, 0x28, 0x30)) << "outside the rounded corner";
    // Text: Latin, Cyrillic and the icon leave bright or gold glyph pixels where they stand.
    EXPECT_GT(Bright(shot, 140, 10, 290, 38), 40) << "Latin text";
    EXPECT_GT(Bright(shot, 140, 40, 290, 68), 40) << "Cyrillic text";
    // Where the glyph sits in its line depends on the font, so gold pixels are counted over the
    // whole area instead of probing one.
    int gold = 0;
    for (int y = 10; y < 60; ++y) {
        for (int x = 300; x < 345; ++x) gold += Near(At(shot, x, y), 0xff, 0xd0, 0x40, 30) ? 1 : 0;
    }
    EXPECT_GT(gold, 100) << "the icon glyph";
    EXPECT_GT(Bright(shot, 350, 10, 460, 46), 10) << "button caption";
    // The area starts 2 px inside the field, because the screen's background around it has a red
    // of 0x20 and would count as dark too.
    int dark = 0;
    for (int y = 58; y < 84; ++y) {
        for (int x = 352; x < 420; ++x) dark += At(shot, x, y).r < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 20) << "the text field's dark value on white";
    // The picture, tinted: its white half shows the tint, its black half stays black.
    EXPECT_TRUE(Near(At(shot, 25, 140), 0xff, 0x80, 0x80)) << "tinted white";
    EXPECT_TRUE(Near(At(shot, 75, 140), 0, 0, 0)) << "black stays black";
    // The dial: the needle points straight up in red; the face is dark, the value arc blue.
    EXPECT_TRUE(Near(At(shot, 160, 120), 0xff, 0x40, 0x4c, 50)) << "needle";
    // 25 px straight below the centre, in the gap of the scale, where neither arc, tick nor needle
    // is painted.
    EXPECT_TRUE(Near(At(shot, 160, 185), 0x0f, 0x11, 0x14, 30)) << "face";
    // The star: gold centre, background between two points.
    EXPECT_TRUE(Near(At(shot, 260, 142), 0xff, 0xc9, 0x29)) << "star centre";
    // Inside the element's box but about 34 px from the star's centre, beyond the 28.2 px of its
    // tips.
    EXPECT_TRUE(Near(At(shot, 282, 116), 0x20, 0x28, 0x30)) << "between the star's points";
    // The scroll view: rows inside, nothing past its bottom edge, the first row cut at the top.
    EXPECT_TRUE(Near(At(shot, 380, 110), 0xe0, 0xe0, 0xe0)) << "a row inside the view";
    // With the offset of 17 the fourth row spans y 185 to 215, so without clipping it would cover
    // this pixel.
    EXPECT_TRUE(Near(At(shot, 380, 205), 0x20, 0x28, 0x30)) << "rows past the bottom are clipped";
    EXPECT_TRUE(Near(At(shot, 380, 100 + 30 - 17 + 2), 0x10, 0x10, 0x10)) << "the gap after the cut first row";
    // The square turned by 45 degrees: its corners are empty, its diamond reaches past its box.
    EXPECT_TRUE(Near(At(shot, 45, 265), 0xff, 0xff, 0x00)) << "turned centre";
    // The diamond reaches 25 * 1.414, about 35 px, from its centre (45, 265) along each axis. This
    // corner of the unturned box lies outside it, while y = 233 below is 32 px up and so inside, 7
    // px above the box.
    EXPECT_TRUE(Near(At(shot, 22, 242), 0x20, 0x28, 0x30)) << "turned corner is empty";
    EXPECT_TRUE(Near(At(shot, 45, 233), 0xff, 0xff, 0x00)) << "the diamond's top";
    // The fader half way: half green over the background.
    const Pixel half = At(shot, 160, 270);
    // Works out to (16, 147, 24), the mean of the background and pure green.
    EXPECT_TRUE(Near(half, (0x20 + 0) / 2, (0x28 + 255) / 2, (0x30 + 0) / 2, 20))
        << int(half.r) << " " << int(half.g) << " " << int(half.b);
    const Platform::Image end = Shot("ui-screen-end", 1300);
    EXPECT_TRUE(Near(At(end, 160, 270), 0x20, 0x28, 0x30)) << "the fader gone";
}

// The outer square winds once around the centre. An inner square drawn the same way makes that 2,
// which is filled; the opposite way makes it 0, which is empty. An even-odd rule would leave a
// hole in both.
TEST_F(UiGl, PaintedFillUsesTheNonZeroRule) {
    // Two nested squares: drawn the same way round the inner one stays filled; drawn the other
    // way round it is a hole.
    Element& root = document.root();
    root.AddStyleSheet(StyleSheet::Parse(".abs { position: absolute; top: 20px; width: 100px; height: 100px; }"
                                         ".same { left: 20px; } .hole { left: 200px; }",
                                         "nonzero"));
    for (const char* kind : {"same", "hole"}) {
        auto element = Add<Element>(root, kind);
        // Compared as a string, since == on two char pointers would compare addresses.
        const bool hole = std::string(kind) == "hole";
        // The flag is captured by value because painting happens in Shot, after the loop's
        // variables are gone.
        element->generateVisualContent = [hole](Painter& _painter) {
            _painter.fillColor = {1.0f, 1.0f, 1.0f, 1.0f};
            _painter.BeginPath();
            _painter.MoveTo({0.0f, 0.0f});
            _painter.LineTo({100.0f, 0.0f});
            _painter.LineTo({100.0f, 100.0f});
            _painter.LineTo({0.0f, 100.0f});
            _painter.ClosePath();
            const Vec2 inner[4] = {{30.0f, 30.0f}, {70.0f, 30.0f}, {70.0f, 70.0f}, {30.0f, 70.0f}};
            // No new BeginPath here: both squares have to be part of one path for their windings
            // to add up.
            _painter.MoveTo(inner[0]);
            // For the hole the corners are taken as 3, 2, 1 instead of 1, 2, 3, which turns the
            // direction round from the same starting corner.
            for (int i = 1; i < 4; ++i) _painter.LineTo(inner[hole ? 4 - i : i]);
            _painter.ClosePath();
            _painter.Fill();
        };
    }
    const Platform::Image shot = Shot("ui-nonzero", 1000);
    EXPECT_TRUE(Near(At(shot, 25, 25), 255, 255, 255));
    // (70, 70) is the centre of the first element, inside both squares; (25, 25) above lies in the
    // outer one alone.
    EXPECT_TRUE(Near(At(shot, 70, 70), 255, 255, 255)) << "same way round: filled";
    EXPECT_TRUE(Near(At(shot, 205, 25), 255, 255, 255));
    EXPECT_TRUE(Near(At(shot, 250, 70), 0, 0, 0)) << "other way round: a hole";
}

} // namespace
