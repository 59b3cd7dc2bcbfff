#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "LeakSuppressions.h"
#include "SettingsTestSupport.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/ui/kit/IconSprites.h"
#include "game/ui/kit/Icons.h"
#include "game/ui/loading/LoadingScreen.h"
#include "game/ui/settings/SettingsPanel.h"
#include "platform/files/Files.h"
#include "platform/render/Image.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Window.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/HeadlessRunner.h"
#include "platform/ui/DrawListBuilder.h"
#include "platform/ui/TextElement.h"
#include "platform/ui/gl/UiGlRenderer.h"
#include "platform/ui/scene/UiDocument.h"

using namespace Bentfold;
using namespace Bentfold::UI;
using Platform::Ui::Element;
using Platform::Ui::Rect;

namespace {

struct Size {
    int width;
    int height;
    const char* name;
};

// Elements that reach past their parent on purpose: the loading screen's turning burst, glow and band
// an icon's sprite (1.22 times its font), a button's shine sweeping across, a slider's knob standing
// over its thin track (it is checked against the whole slider instead).
bool MayOverflow(const Element& _element) {
    for (const char* name :
         {"loading__burst", "loading__glow", "loading__stripes", "icon-img", "shine", "slider__knob"}) {
        if (_element.HasClass(name)) return true;
    }
    return false;
}

bool Inside(const Rect& _inner, const Rect& _outer, float _slack = 1.0f) {
    return _inner.x >= _outer.x - _slack && _inner.y >= _outer.y - _slack && _inner.xMax() <= _outer.xMax() + _slack &&
           _inner.yMax() <= _outer.yMax() + _slack;
}

// Every box shown under `_element` lies inside its parent's box and every text fits its box.
void ExpectNothingOverflows(Element& _element, const Platform::Ui::TextMeasurer& _measurer, const std::string& _shot) {
    if (_element.resolvedStyle().display == Platform::Ui::Display::None) return;
    if (auto* text = dynamic_cast<Platform::Ui::TextElement*>(&_element); text && !text->text().empty()) {
        const Platform::Ui::ComputedStyle& style = _element.resolvedStyle();
        const Rect content = _element.contentRect();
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

// The settings panel and the loading screen drawn offscreen at a phone's and a small resolution.
class Screenshots : public UiTest::WithSettings, public ::testing::WithParamInterface<Size> {
protected:
    std::unique_ptr<Platform::Window> window;
    std::unique_ptr<Platform::GlRenderer> renderer;
    std::unique_ptr<Platform::Ui::UiGlRenderer> ui;
    Platform::Ui::DrawListBuilder builder;
    Platform::Ui::DrawList list;
    // The 3-D scene stand-in behind the UI: a bright sky over a grey ground, the worst case for contrast.
    std::shared_ptr<Element> scene;

    void SetUp() override {
        UiTest::WithSettings::SetUp();
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        const Size size = GetParam();
        window = Platform::Window::Create({"ui", size.width, size.height, true, false});
        ASSERT_NE(window, nullptr) << "no offscreen window with an OpenGL ES 3.0 context";
        RenderTest::KeepDriverLoaded();
        renderer = Platform::GlRenderer::Create(*window);
        ASSERT_NE(renderer, nullptr);
        ui = Platform::Ui::UiGlRenderer::Create();
        ASSERT_NE(ui, nullptr);
        panel->SetScreen({static_cast<float>(size.width), static_cast<float>(size.height)});
        renderer->overlay = [this](int _width, int _height) {
            builder.Build(*panel, list);
            ui->Draw(list, builder.atlas(), panel->scale(), _width, _height);
        };
        scene = std::make_shared<Element>();
        scene->style().position = Platform::Ui::Position::Absolute;
        scene->style().left = scene->style().top = scene->style().right = scene->style().bottom =
            Platform::Ui::Length::Px(0.0f);
        scene->style().backgroundColor = Platform::Color{0.62f, 0.78f, 0.92f, 1.0f};
        auto ground = std::make_shared<Element>();
        ground->style().position = Platform::Ui::Position::Absolute;
        ground->style().left = ground->style().right = ground->style().bottom = Platform::Ui::Length::Px(0.0f);
        ground->style().height = Platform::Ui::Length::Percent(45.0f);
        ground->style().backgroundColor = Platform::Color{0.55f, 0.56f, 0.52f, 1.0f};
        scene->Add(ground);
        root().Add(scene);
    }

    void TearDown() override {
        renderer.reset();
        ui.reset();
        UiTest::WithSettings::TearDown();
        window.reset();
    }

    void Shot(const std::string& _name) {
        panel->Update(now);
        Platform::RenderFrame frame;
        frame.width = GetParam().width;
        frame.height = GetParam().height;
        renderer->Render(frame);
        std::optional<Platform::Image> image = renderer->ReadPixels();
        ASSERT_TRUE(image.has_value());
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        const std::string name = _name + "-" + GetParam().name;
        EXPECT_TRUE(image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + name + ".png"));
        ExpectNothingOverflows(root(), measurer, name);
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
        settingsPanel.modal().root().RemoveFromHierarchy();
    }
}

TEST_P(Screenshots, LoadingScreen) {
    Platform::HeadlessRunner runner;
    IconSprites::Get(Icons::Light);
    Loc::SetLanguage(GetParam().width > 2000 ? Language::English : Language::Russian);
    Platform::Ui::UiDocument::SetScreenPanel(panel.get());
    Platform::GameObject& object = Platform::GameObject::Create("LoadingScreen");
    object.AddComponent<Platform::Ui::UiDocument>();
    auto& loading = object.AddComponent<LoadingScreen>();
    runner.RunFrame();
    loading.OnProgress(0.62f);
    for (int i = 0; i < 40; ++i) {
        runner.RunFrame();
        Advance(16);
    }
    Advance(IconSprites::SyncIntervalMs);
    Shot("loading");
    // The longest tip of each language fits its plate.
    for (int tip = 1; tip <= LoadingScreen::TipCount; ++tip) {
        const_cast<Platform::Ui::Label*>(loading.tip())->SetText(Loc::Get("tip." + std::to_string(tip)));
        Frame();
        ExpectNothingOverflows(*loading.root(), measurer, "tip " + std::to_string(tip));
    }
    Platform::Ui::UiDocument::SetScreenPanel(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, Screenshots,
                         ::testing::Values(Size{2400, 1080, "2400x1080"}, Size{1280, 720, "1280x720"}),
                         [](const ::testing::TestParamInfo<Size>& _info) {
                             return std::string("R") + _info.param.name;
                         });

} // namespace
