#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "LeakSuppressions.h"
#include "UiTestSupport.h"
#include "platform/files/Files.h"
#include "platform/render/Image.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextElement.h"
#include "platform/ui/gl/UiGlRenderer.h"

namespace UiTest {

struct ShotSize {
    int width;
    int height;
    const char* name;
};

// Elements that reach past their parent on purpose: the loading screen's turning burst, glow and band
// an icon's sprite (1.22 times its font), a button's shine sweeping across, a slider's knob standing
// over its thin track (it is checked against the whole slider instead), the steering wheel's
// turned image (a disc, whose turned box is larger), the stick's knob at the edge of its ring and
// the slow-motion slider's knob and value over its track, a scroll view's content and a pulsing ad
// button at its swell.
inline bool MayOverflow(const Platform::Ui::Element& _element) {
    // A scroll view's content is longer than its viewport, which clips it.
    if (const Platform::Ui::Element* parent = _element.parent()) {
        if (auto* view = dynamic_cast<const Platform::Ui::ScrollView*>(parent->parent()); view && &view->viewport() == parent)
            return true;
    }
    for (const char* name : {"loading__burst", "loading__glow", "loading__stripes", "icon-img", "shine", "slider__knob",
                             "wheel__image", "stick__knob", "slowmo__knob", "slowmo__slider-value", "btn--pulse"}) {
        if (_element.HasClass(name)) return true;
    }
    return false;
}

inline bool Inside(const Platform::Ui::Rect& _inner, const Platform::Ui::Rect& _outer, float _slack = 1.0f) {
    return _inner.x >= _outer.x - _slack && _inner.y >= _outer.y - _slack && _inner.xMax() <= _outer.xMax() + _slack &&
           _inner.yMax() <= _outer.yMax() + _slack;
}

// Every box shown under `_element` lies inside its parent's box and every text fits its box.
inline void ExpectNothingOverflows(Platform::Ui::Element& _element, const Platform::Ui::TextMeasurer& _measurer,
                                   const std::string& _shot) {
    using Platform::Ui::Element;
    if (_element.resolvedStyle().display == Platform::Ui::Display::None) return;
    if (auto* text = dynamic_cast<Platform::Ui::TextElement*>(&_element); text && !text->text().empty()) {
        const Platform::Ui::ComputedStyle& style = _element.resolvedStyle();
        const Platform::Ui::Rect content = _element.contentRect();
        const bool wraps = style.whiteSpace == Platform::Ui::WhiteSpace::Normal;
        const Platform::Vec2 size =
            _measurer.Measure(text->text(), style.fontFamily, style.fontSize, wraps ? content.width : std::nanf(""));
        EXPECT_LE(size.x, content.width + 0.5f) << _shot << ": \"" << text->text() << "\" is wider than its box";
        EXPECT_LE(size.y, content.height + 0.5f) << _shot << ": \"" << text->text() << "\" is taller than its box";
    }
    for (const std::shared_ptr<Element>& child : _element.hierarchyChildren()) {
        if (child->resolvedStyle().display == Platform::Ui::Display::None) continue;
        if (!MayOverflow(*child)) {
            EXPECT_TRUE(Inside(child->worldBound(), _element.worldBound()))
                << _shot << ": a ." << (child->classes().empty() ? std::string("?") : child->classes()[0])
                << " reaches out of its ." << (_element.classes().empty() ? std::string("?") : _element.classes()[0]);
        }
        ExpectNothingOverflows(*child, _measurer, _shot);
    }
}

// A screen fixture (`Base`, a UiTest::Screen) drawn offscreen at the parameter's resolution over a
// stand-in for the 3-D scene; Shot writes the picture to the test's screenshot folder.
template <class Base> class Offscreen : public Base, public ::testing::WithParamInterface<ShotSize> {
protected:
    std::unique_ptr<Platform::Window> window;
    std::unique_ptr<Platform::GlRenderer> renderer;
    std::unique_ptr<Platform::Ui::UiGlRenderer> ui;
    Platform::Ui::DrawListBuilder builder;
    Platform::Ui::DrawList list;
    // The 3-D scene stand-in behind the UI: a bright sky over a grey ground, the worst case for contrast.
    std::shared_ptr<Platform::Ui::Element> scene;

    void SetUp() override {
        Base::SetUp();
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        const ShotSize size = this->GetParam();
        window = Platform::Window::Create({"ui", size.width, size.height, true, false});
        ASSERT_NE(window, nullptr) << "no offscreen window with an OpenGL ES 3.0 context";
        RenderTest::KeepDriverLoaded();
        renderer = Platform::GlRenderer::Create(*window);
        ASSERT_NE(renderer, nullptr);
        ui = Platform::Ui::UiGlRenderer::Create();
        ASSERT_NE(ui, nullptr);
        this->panel->SetScreen({static_cast<float>(size.width), static_cast<float>(size.height)});
        renderer->overlay = [this](int _width, int _height) {
            builder.Build(*this->panel, list);
            ui->Draw(list, builder.atlas(), this->panel->scale(), _width, _height);
        };
        using Platform::Ui::Length;
        scene = std::make_shared<Platform::Ui::Element>();
        scene->style().position = Platform::Ui::Position::Absolute;
        scene->style().left = scene->style().top = scene->style().right = scene->style().bottom = Length::Px(0.0f);
        scene->style().backgroundColor = Platform::Color{0.62f, 0.78f, 0.92f, 1.0f};
        auto ground = std::make_shared<Platform::Ui::Element>();
        ground->style().position = Platform::Ui::Position::Absolute;
        ground->style().left = ground->style().right = ground->style().bottom = Length::Px(0.0f);
        ground->style().height = Length::Percent(45.0f);
        ground->style().backgroundColor = Platform::Color{0.55f, 0.56f, 0.52f, 1.0f};
        scene->Add(ground);
        this->root().Add(scene);
    }

    void TearDown() override {
        renderer.reset();
        ui.reset();
        Base::TearDown();
        window.reset();
    }

    // Draws the screen, writes "<name>-<resolution>.png" and checks that nothing overflows; the full name.
    std::string Shot(const std::string& _name) {
        this->panel->Update(this->now);
        Platform::RenderFrame frame;
        frame.width = this->GetParam().width;
        frame.height = this->GetParam().height;
        renderer->Render(frame);
        std::optional<Platform::Image> image = renderer->ReadPixels();
        const std::string name = _name + "-" + this->GetParam().name;
        EXPECT_TRUE(image.has_value()) << name;
        if (!image) return name;
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        EXPECT_TRUE(image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + name + ".png"));
        ExpectNothingOverflows(this->root(), this->measurer, name);
        lastImage = std::move(image);
        return name;
    }

    // The picture of the last shot.
    std::optional<Platform::Image> lastImage;
};

inline std::string ShotSizeName(const ::testing::TestParamInfo<ShotSize>& _info) {
    return std::string("R") + _info.param.name;
}

} // namespace UiTest
