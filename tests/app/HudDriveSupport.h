/*
 * Runs the whole program inside a test and plays it through its screen. Start brings it up to the
 * loaded garage, StartDrive goes on to a running drive, and the touch helpers then press HUD
 * elements by their laid-out position. Time moves only when a helper advances the manual clock and
 * runs a frame, so waits are counted in frames: 60 of them make one second. The clock, the input
 * source, the language and the pending mode are reached through static calls, which is why
 * TearDown has to undo them.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameplayTestSupport.h"
#include "LeakSuppressions.h"
#include "ScreenshotSupport.h"
#include "app/program/Program.h"
#include "app/program/ScreenUi.h"
#include "game/core/localization/Loc.h"
#include "game/core/services/GameServices.h"
#include "game/core/services/SceneFlow.h"
#include "game/core/services/SettingsService.h"
#include "game/gameplay/session/GameSession.h"
#include "game/ui/hud/HudScreen.h"
#include "game/ui/kit/IconSprites.h"
#include "game/vehicles/VehicleController.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Image.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/scene/ManualClock.h"
#include "platform/scene/Scenes.h"
#include "platform/scene/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"

namespace HudDrive {

struct Size {
    int width;
    int height;
};

inline std::string SizeName(const Size& _size) {
    return std::to_string(_size.width) + "x" + std::to_string(_size.height);
}

// The program as the player starts it, offscreen and silent, on a clock the test moves by 1/60 s
// a frame, with fingers the test puts on the screen's HUD.
class Fixture : public GameplayTest::Fixture {
protected:
    // Null until Start has run; TearDown checks it, so a test that never got that far still cleans
    // up.
    std::unique_ptr<Program> program;
    Platform::ManualClock clock;
    Platform::ScriptedInput fingers;
    // Start stores the real size here; InputPoint needs its height, and the shots need it for file
    // names and the width check.
    Size size{1280, 720};

    void Start(Size _size) {
        size = _size;
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
        // Set before the program is created, so that its first reading of time already comes from
        // the manual clock.
        Platform::Time::SetClock(&clock);
        program = std::make_unique<Program>();
        ASSERT_TRUE(program->Start({true, true, size.width, size.height}));
        RenderTest::KeepDriverLoaded();
        fingers.accelerometerPresent = true;
        Platform::Input::AddSource(fingers);
        // TryGet leaves flow null while the service does not exist yet, so the early frames just
        // count as not ready. The limit of 600 frames is ten seconds of game time.
        ASSERT_TRUE(RunUntil(
            [] {
                Bentfold::SceneFlow* flow = nullptr;
                Bentfold::GameServices::TryGet(flow);
                return Platform::Scenes::activeScene().name() == "Garage" && flow && !flow->loading();
            },
            600));
    }

    void TearDown() override {
        Bentfold::Loc::SetLanguage(Bentfold::Language::English);
        if (program) {
            // Undoes Start backwards: the input source goes while the program still exists, the
            // program goes while the clock is still set, and the clock is unset last because it is
            // a member of this fixture.
            Platform::Input::RemoveSource(fingers);
            program->Stop();
            program.reset();
        }
        // A mode that no session picked up, say after a failed start, would otherwise open in the
        // next test's drive.
        Bentfold::Gameplay::GameSession::pendingMode.reset();
        Platform::Time::SetClock(nullptr);
        GameplayTest::Fixture::TearDown();
    }

    void Frame() {
        clock.Advance(1.0 / 60.0);
        ASSERT_TRUE(program->RunFrame());
    }
    void Frames(int _count) {
        for (int i = 0; i < _count; ++i) Frame();
    }
    // Tests the condition before each frame and once more after the last one. A condition that
    // already holds costs no frame, and one met by the final frame still counts. A program that
    // stops running ends the wait with false.
    bool RunUntil(const std::function<bool()>& _done, int _frames) {
        for (int i = 0; i < _frames; ++i) {
            if (_done()) return true;
            clock.Advance(1.0 / 60.0);
            if (!program->RunFrame()) return false;
        }
        return _done();
    }

    static Bentfold::Gameplay::GameSession* Session() { return Bentfold::Gameplay::GameSession::current(); }
    // Null until a HUD exists and has built its elements; StartDrive waits for that, so tests may
    // dereference the result after it.
    static Bentfold::UI::HudScreen* Hud() {
        auto huds = Platform::Scenes::FindObjectsOfType<Bentfold::UI::HudScreen>();
        return huds.empty() || !huds[0]->built() ? nullptr : huds[0];
    }
    static Bentfold::SettingsService& Settings() { return *Bentfold::GameServices::Get<Bentfold::SettingsService>(); }
    Platform::Ui::Panel& panel() { return program->screenUi()->panel(); }

    // Opens a drive and waits until the car stands on the map with the HUD over it.
    void StartDrive(std::unique_ptr<Bentfold::Gameplay::ISessionMode> _mode = nullptr) {
        // Has to be in place before the load begins, since the new session takes its mode from
        // here.
        Bentfold::Gameplay::GameSession::pendingMode = std::move(_mode);
        Bentfold::GameServices::Get<Bentfold::SceneFlow>()->LoadGameplay();
        ASSERT_TRUE(RunUntil(
            [] {
                return Session() && Session()->state() == Bentfold::Gameplay::SessionState::Driving && Hud() &&
                       Session()->vehicle() && Session()->vehicle()->started() &&
                       !Bentfold::GameServices::Get<Bentfold::SceneFlow>()->loading();
            },
            900));
        Frames(2);
    }

    void SetScheme(int _scheme) {
        Settings().values().controls = _scheme;
        // Commit announces the changed value, and the frame after it lets the HUD lay out the
        // other controls before a test asks for their positions.
        Settings().Commit();
        Frame();
    }

    // Input counts pixels from the bottom left; panel points from the top left in panel units.
    Platform::Vec2 InputPoint(Platform::Vec2 _panel) {
        // Panel units become pixels first, then y is flipped: on a 720 pixel high screen a point
        // 200 pixels from the top becomes 520 from the bottom.
        const Platform::Vec2 pixel = panel().PanelToScreen(_panel);
        return {pixel.x, static_cast<float>(size.height) - pixel.y};
    }
    static Platform::Vec2 CentreOf(const Platform::Ui::Element& _e) { return _e.worldBound().center(); }
    // Each touch helper runs one frame, so the program has handled the event by the time the call
    // returns.
    void Down(int _finger, Platform::Vec2 _panel) {
        fingers.TouchDown(_finger, InputPoint(_panel));
        Frame();
    }
    void Move(int _finger, Platform::Vec2 _panel) {
        fingers.TouchMove(_finger, InputPoint(_panel));
        Frame();
    }
    void Up(int _finger, Platform::Vec2 _panel) {
        fingers.TouchUp(_finger, InputPoint(_panel));
        Frame();
    }
    void Tap(const Platform::Ui::Element& _e, int _finger = 9) {
        // The point is read once, because pressing may move or hide the element and the finger
        // must lift where it went down. The default finger 9 stays clear of fingers 1 to 6, which
        // the tests hold down meanwhile.
        const Platform::Vec2 at = CentreOf(_e);
        Down(_finger, at);
        Up(_finger, at);
    }

    // The button under _root whose label reads the key's text now.
    static Platform::Ui::Button* ButtonOf(Platform::Ui::Element& _root, const std::string& _key) {
        // Matches the visible text in the current language, so a language switch needs a frame
        // before this finds anything. The first match wins; null means that no label matched or
        // that its parent is not a button.
        const std::string text = Bentfold::Loc::Get(_key);
        for (Platform::Ui::Element* label : _root.Query("btn__label")) {
            if (static_cast<Platform::Ui::Label*>(label)->text() == text)
                return dynamic_cast<Platform::Ui::Button*>(label->parent());
        }
        return nullptr;
    }

    // Draws a frame, writes "<name>-<resolution>.png" and checks that every shown box of the HUD's
    // document lies inside its parent and every text fits; the picture.
    std::optional<Platform::Image> Shot(const std::string& _name) {
        Frame();
        Platform::Ui::Element* root = Hud()->root();
        const std::string name = _name + "-" + SizeName(size);
        UiTest::ExpectNothingOverflows(*root, program->screenUi()->measurer(), name);
        std::optional<Platform::Image> image = program->renderer()->ReadPixels();
        EXPECT_TRUE(image.has_value()) << name;
        if (!image) return image;
        EXPECT_EQ(image->width(), size.width);
        Platform::Files::CreateFolder(BENTFOLD_SCREENSHOT_DIR);
        EXPECT_TRUE(image->WritePng(std::string(BENTFOLD_SCREENSHOT_DIR) + "/" + name + ".png")) << name;
        return image;
    }

    // Shots in English and Russian, after the transitions and the icon sprites settled.
    void Shots(const std::string& _name) {
        for (Bentfold::Language language : {Bentfold::Language::English, Bentfold::Language::Russian}) {
            Bentfold::Loc::SetLanguage(language);
            // 24 frames are 0.4 seconds of game time.
            Frames(24);
            Shot(_name + (language == Bentfold::Language::Russian ? "-ru" : "-en"));
        }
        Bentfold::Loc::SetLanguage(Bentfold::Language::English);
        Frame();
    }
};

} // namespace HudDrive
