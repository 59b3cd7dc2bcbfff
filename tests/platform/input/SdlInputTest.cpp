/*
 * The tests push real SDL events, or move a virtual SDL joystick, and check what SdlInput makes of
 * them in Input after one headless frame. They cover the conversions between the two: SDL measures
 * from the top left and gives touches as fractions of the window, while the game reads pixels from
 * the bottom left. They also cover what the source must pass over, such as key repeats, mouse
 * events made from touches, and events meant for the owner of the window. SDL is started and shut
 * down around each test, with the source registered in between.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/scene/HeadlessRunner.h"

using namespace Platform;

namespace {

// SDL with a hidden 800 x 600 window on the offscreen video driver, and the SDL source.
class Sdl : public testing::Test {
protected:
    // The window size also enters the expected values, as y is turned over against Height.
    static constexpr float Width = 800.0f;
    static constexpr float Height = 600.0f;

    void SetUp() override {
        // The hints are set before SDL_Init because SDL picks its video driver there.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Virtual pads report only to programs that take events without a focused window.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("input", 0, 0, int(Width), int(Height), SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        source = std::make_unique<SdlInput>();
        Input::AddSource(*source);
    }

    // GoogleTest calls this even when an ASSERT in SetUp failed, so the window and the source may
    // be null. The order is the reverse of SetUp: the source goes while SDL is still running.
    void TearDown() override {
        if (source) Input::RemoveSource(*source);
        source.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error, so anything but 1 fails. The ASSERT leaves just this helper; the calling
    // test goes on.
    void Push(SDL_Event _event) { ASSERT_EQ(SDL_PushEvent(&_event), 1) << SDL_GetError(); }

    // Only the scancode is filled in and the key symbol stays zero, so the source has to tell keys
    // apart by their place on the keyboard.
    void PushKey(Uint32 _type, SDL_Scancode _code, Uint8 _repeat = 0) {
        SDL_Event event{};
        event.type = _type;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.keysym.scancode = _code;
        event.key.repeat = _repeat;
        Push(event);
    }

    // _x and _y are fractions of the window from its top left corner, 0 to 1, as SDL reports
    // fingers.
    void PushFinger(Uint32 _type, SDL_FingerID _finger, float _x, float _y) {
        SDL_Event event{};
        event.type = _type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = _finger;
        event.tfinger.x = _x;
        event.tfinger.y = _y;
        event.tfinger.windowID = SDL_GetWindowID(window);
        Push(event);
    }

    HeadlessRunner runner;
    SDL_Window* window = nullptr;
    std::unique_ptr<SdlInput> source;
};

} // namespace

TEST_F(Sdl, KeysReachTheKeyboardInTheFrameTheyArrive) {
    ASSERT_NE(Input::keyboard(), nullptr);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_F12); // not one the game reads
    runner.RunFrame();
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::W));
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::LeftArrow));
    PushKey(SDL_KEYUP, SDL_SCANCODE_W);
    // Were the repeat taken as a press, up followed by down in one frame would leave W held.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 1); // a key repeat is no new press
    runner.RunFrame();
    EXPECT_FALSE(Input::keyboard()->IsPressed(Key::W));
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::LeftArrow));
}

TEST_F(Sdl, MouseReportsPixelsFromTheBottomLeft) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(window);
    motion.motion.x = 100;
    motion.motion.y = 150;
    // The relative motion is chosen apart from the position, so the delta of 5, -10 expected below
    // must come from these two fields and not from a difference of positions.
    motion.motion.xrel = 5;
    motion.motion.yrel = 10;
    Push(motion);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = SDL_GetWindowID(window);
    button.button.button = SDL_BUTTON_RIGHT;
    Push(button);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(window);
    wheel.wheel.preciseY = 2.0f;
    Push(wheel);
    // The same event is sent again with the flipped direction, which turns its sign over: 2.0 -
    // 0.5 = 1.5.
    wheel.wheel.preciseY = 0.5f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Push(wheel);
    runner.RunFrame();

    const Mouse& mouse = *Input::mouse();
    EXPECT_EQ(mouse.position(), (Vec2{100.0f, Height - 150.0f}));
    EXPECT_EQ(mouse.delta(), (Vec2{5.0f, -10.0f})) << "moving down the screen is a negative y";
    EXPECT_TRUE(mouse.IsPressed(MouseButton::Right));
    EXPECT_FALSE(mouse.IsPressed(MouseButton::Left));
    EXPECT_EQ(mouse.scroll(), (Vec2{0.0f, 1.5f}));

    // SDL's mouse copies of touches are not the mouse.
    motion.motion.which = SDL_TOUCH_MOUSEID;
    Push(motion);
    // This copy releases the right button, and the motion copy still carries 5, 10. If either were
    // counted, the button would be up or the delta not zero.
    button.type = SDL_MOUSEBUTTONUP;
    button.button.which = SDL_TOUCH_MOUSEID;
    Push(button);
    runner.RunFrame();
    EXPECT_EQ(mouse.delta(), (Vec2{0.0f, 0.0f}));
    EXPECT_TRUE(mouse.IsPressed(MouseButton::Right));
}

TEST_F(Sdl, TouchesReachTheGameInTheFrameTheyArrive) {
    // 0.25 of 800 is 200; half way down the 600 px height is 300 from either edge.
    PushFinger(SDL_FINGERDOWN, 55, 0.25f, 0.5f);
    runner.RunFrame();
    ASSERT_EQ(Input::touches().size(), 1u);
    EXPECT_EQ(Input::touches()[0].pointerId, 1);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(Input::touches()[0].position, (Vec2{200.0f, 300.0f}));

    // y turns over: a quarter of the way down is (1 - 0.25) * 600 = 450 from the bottom. The
    // second finger, in the top left corner, therefore lands at y = 600.
    PushFinger(SDL_FINGERMOTION, 55, 0.5f, 0.25f);
    PushFinger(SDL_FINGERDOWN, 56, 0.0f, 0.0f);
    runner.RunFrame();
    ASSERT_EQ(Input::touches().size(), 2u);
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(Input::touches()[0].position, (Vec2{400.0f, 450.0f}));
    EXPECT_EQ(Input::touches()[1].pointerId, 2);
    EXPECT_EQ(Input::touches()[1].position, (Vec2{0.0f, Height}));

    // The ended touch keeps its place in the list for one frame. Once it is gone the other finger
    // moves to index 0 but keeps pointerId 2.
    PushFinger(SDL_FINGERUP, 55, 0.5f, 0.25f);
    runner.RunFrame();
    EXPECT_EQ(Input::touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(Input::touches()[1].phase, TouchPhase::Stationary);
    runner.RunFrame();
    ASSERT_EQ(Input::touches().size(), 1u);
    EXPECT_EQ(Input::touches()[0].pointerId, 2);
}

TEST_F(Sdl, AVirtualPadReachesTheGamepadInTheFrameItMoves) {
    EXPECT_EQ(Input::gamepad(), nullptr);
    // With the game controller type and the full axis and button counts, the SDL_CONTROLLER_
    // constants can be used directly as axis and button numbers below.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // A virtual pad's trigger spans the whole axis: its lowest value is released.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    runner.RunFrame();
    ASSERT_NE(Input::gamepad(), nullptr);
    // With both triggers at their lowest value, a resting pad equals a default Gamepad.
    EXPECT_EQ(*Input::gamepad(), Gamepad{});

    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // The middle of the trigger's axis is half pressed. The range from -32768 to 32767 has no
    // exact middle, so the result lies slightly off 0.5 and is compared with a tolerance.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767); // pushed down
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    runner.RunFrame();
    const Gamepad& state = *Input::gamepad();
    EXPECT_FLOAT_EQ(state.rightTrigger, 1.0f);
    EXPECT_NEAR(state.leftTrigger, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(state.leftStick.x, -1.0f);
    EXPECT_FLOAT_EQ(state.leftStick.y, 0.0f);
    // SDL counts a stick pushed down as positive and Gamepad counts up as positive, so 32767
    // becomes -1.
    EXPECT_FLOAT_EQ(state.rightStick.y, -1.0f);
    EXPECT_TRUE(state.buttonSouth);

    // The pad's removal also reaches Input with the next frame, after which there is no gamepad to
    // point to.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    runner.RunFrame();
    EXPECT_EQ(Input::gamepad(), nullptr);
}

TEST_F(Sdl, LinuxHasNoAccelerometer) {
    EXPECT_EQ(Input::accelerometer(), nullptr);
    Input::SetAccelerometerEnabled(true); // harmless without one
    runner.RunFrame();
    EXPECT_EQ(Input::accelerometer(), nullptr);
    // The switch is kept in Input even without a device, so it is turned off for the tests that
    // follow.
    Input::SetAccelerometerEnabled(false);
}

TEST_F(Sdl, TheWindowOwnersEventsStayInTheQueue) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    Push(text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // Pushed behind the other two, so the source must reach it past events that it leaves in
    // place.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_A);
    runner.RunFrame();
    EXPECT_TRUE(Input::keyboard()->IsPressed(Key::A));
    SDL_Event left[4];
    // SDL_PEEKEVENT copies matching events without taking them out. With the same type as lower
    // and upper bound one kind is counted, and the room for four would reveal a duplicate.
    EXPECT_EQ(SDL_PeepEvents(left, 4, SDL_PEEKEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT), 1);
    EXPECT_EQ(SDL_PeepEvents(left, 4, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
}
