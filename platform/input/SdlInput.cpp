/*
 * Turns SDL's queued events and device readings into InputReport calls. Each Poll pumps SDL,
 * drains the chosen event ranges through Handle, then reports the whole state of the open pads and
 * the accelerometer's reading if it is open. Handle drops what the small conversion helpers cannot
 * map, and opens and closes pads, so the pad loop after it works on the current list. State keeps
 * pads, sensor and finger numbers between polls, and the destructor gives them back to SDL.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Log.h"
#include "platform/input/InputReport.h"

namespace Platform {

namespace {

// Window points to screen pixels with the origin at the bottom left.
struct WindowMap {
    float width = 0.0f; // points
    float height = 0.0f;
    float scaleX = 1.0f; // pixels per point
    float scaleY = 1.0f;
    float heightPixels = 0.0f;

    // In a window 600 points high at 2 pixels per point, heightPixels is 1200 and the point (100,
    // 50) becomes (200, 1100).
    Vec2 Pixels(float _x, float _y) const { return {_x * scaleX, heightPixels - _y * scaleY}; }
    // A movement has no origin, so only the scale and the sign of y apply: (3, 4) at scale 2
    // becomes (6, -8).
    Vec2 Delta(float _dx, float _dy) const { return {_dx * scaleX, -_dy * scaleY}; }
};

// Builds the map afresh for each event, so a resized window or a changed pixel density takes
// effect at once. An event without a known window falls back to the one under the mouse, then to
// the one with keyboard focus; with neither there is no map and the caller drops the event.
std::optional<WindowMap> MapOf(Uint32 _windowId) {
    SDL_Window* window = _windowId != 0 ? SDL_GetWindowFromID(_windowId) : nullptr;
    if (!window) window = SDL_GetMouseFocus();
    if (!window) window = SDL_GetKeyboardFocus();
    if (!window) return std::nullopt;
    int width = 0, height = 0, widthPixels = 0, heightPixels = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_GetWindowSizeInPixels(window, &widthPixels, &heightPixels);
    // The sizes are divisors below, so an empty window must stop here.
    if (width <= 0 || height <= 0) return std::nullopt;
    return WindowMap{float(width), float(height), float(widthPixels) / float(width),
                     float(heightPixels) / float(height), float(heightPixels)};
}

// Goes by scancode, which names a key's place and not its letter, so the layout does not matter. A
// key added to Key needs a case here, or its events are dropped.
std::optional<Key> KeyOf(SDL_Scancode _code) {
    switch (_code) {
    case SDL_SCANCODE_W:
        return Key::W;
    case SDL_SCANCODE_A:
        return Key::A;
    case SDL_SCANCODE_S:
        return Key::S;
    case SDL_SCANCODE_D:
        return Key::D;
    case SDL_SCANCODE_Q:
        return Key::Q;
    case SDL_SCANCODE_E:
        return Key::E;
    case SDL_SCANCODE_R:
        return Key::R;
    case SDL_SCANCODE_F:
        return Key::F;
    case SDL_SCANCODE_SPACE:
        return Key::Space;
    case SDL_SCANCODE_LSHIFT:
        return Key::LeftShift;
    case SDL_SCANCODE_UP:
        return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
        return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
        return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
        return Key::RightArrow;
    default:
        return std::nullopt;
    }
}

// Other buttons, such as the side ones, give nothing and are ignored by Handle.
std::optional<MouseButton> ButtonOf(Uint8 _button) {
    switch (_button) {
    case SDL_BUTTON_LEFT:
        return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
        return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

// SDL's axes run from -32768 to 32767. Dividing by 32767 makes full right exactly 1, while -32768
// lands just below -1, which the clamp cuts off.
float Axis(SDL_GameController* _pad, SDL_GameControllerAxis _axis) {
    return std::clamp(float(SDL_GameControllerGetAxis(_pad, _axis)) / 32767.0f, -1.0f, 1.0f);
}

// Takes a snapshot of the pad as it is now; fields not set here keep Gamepad's defaults.
Gamepad ReadPad(SDL_GameController* _pad) {
    Gamepad state;
    state.leftTrigger = std::max(0.0f, Axis(_pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.rightTrigger = std::max(0.0f, Axis(_pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // SDL's stick y grows downwards.
    state.leftStick = {Axis(_pad, SDL_CONTROLLER_AXIS_LEFTX), -Axis(_pad, SDL_CONTROLLER_AXIS_LEFTY)};
    state.rightStick = {Axis(_pad, SDL_CONTROLLER_AXIS_RIGHTX), -Axis(_pad, SDL_CONTROLLER_AXIS_RIGHTY)};
    state.buttonSouth = SDL_GameControllerGetButton(_pad, SDL_CONTROLLER_BUTTON_A) != 0;
    return state;
}

// The event kinds this source reads, as ranges of SDL's event types.
constexpr std::pair<Uint32, Uint32> s_ranges[] = {
    {SDL_KEYDOWN, SDL_KEYUP},
    {SDL_MOUSEMOTION, SDL_MOUSEWHEEL},
    {SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1}, // joysticks and controllers
    {SDL_FINGERDOWN, SDL_FINGERMOTION},
    {SDL_SENSORUPDATE, SDL_SENSORUPDATE},
};

} // namespace

// What the source holds between polls. The three flags record which SDL parts started, so that the
// destructor quits just those.
struct SdlInput::State {
    bool events = false;
    bool controllers = false;
    bool sensors = false;
    std::vector<std::pair<SDL_JoystickID, SDL_GameController*>> pads;
    SDL_Sensor* accelerometer = nullptr;
    // SDL names a finger by its touch device and its own id; Input takes one number.
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::int64_t> fingers;
    // Only ever counts up, so a number is not given to a second finger while this source lives.
    std::int64_t nextFinger = 1;

    // SDL counts the starts of a subsystem, so each success here needs one SDL_QuitSubSystem. A
    // failure is logged and leaves the other parts usable.
    bool Start(Uint32 _part, const char* _name) {
        if (SDL_InitSubSystem(_part) == 0) return true;
        Log::Warning(std::string("[Input] SDL could not start its ") + _name + ": " + SDL_GetError());
        return false;
    }

    // Gives a device index, which is good only for opening the sensor right away, or -1 when there
    // is none.
    int FindAccelerometer() const {
        if (!sensors) return -1;
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) return i;
        }
        return -1;
    }

    // Opens by device index but files the pad under its joystick instance id, because indices
    // shift as devices come and go while the id stays with the connection.
    void OpenPad(int _deviceIndex) {
        SDL_GameController* pad = SDL_GameControllerOpen(_deviceIndex);
        if (!pad) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        bool known = std::any_of(pads.begin(), pads.end(), [id](const auto& _pad) { return _pad.first == id; });
        if (known) {
            SDL_GameControllerClose(pad); // SDL counts opens; the pad stays open once
        } else {
            pads.emplace_back(id, pad);
        }
    }

    void ClosePad(SDL_JoystickID _id, InputReport& _report) {
        auto found = std::find_if(pads.begin(), pads.end(), [_id](const auto& _pad) { return _pad.first == _id; });
        // A pad that was never opened here was not reported either, so its removal is not passed
        // on.
        if (found == pads.end()) return;
        SDL_GameControllerClose(found->second);
        pads.erase(found);
        _report.GamepadRemoved(_id);
    }

    // Gives a finger's number. A touch going down takes a new one even if SDL reuses its id: the
    // first touch is 1, and the same SDL finger down again later is 2. A move or lift without an
    // entry also gets a fresh number.
    std::int64_t Finger(const SDL_TouchFingerEvent& _event, bool _down) {
        auto key = std::make_pair(_event.touchId, _event.fingerId);
        auto found = fingers.find(key);
        if (_down || found == fingers.end()) return fingers[key] = nextFinger++;
        return found->second;
    }

    void Handle(const SDL_Event& _event, InputReport& _report);
};

void SdlInput::State::Handle(const SDL_Event& _event, InputReport& _report) {
    switch (_event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        std::optional<Key> key = KeyOf(_event.key.keysym.scancode);
        // SDL repeats the key-down event while a key is held; only the first one is a press.
        if (!key || _event.key.repeat) return;
        if (_event.type == SDL_KEYDOWN) {
            _report.KeyDown(*key);
        } else {
            _report.KeyUp(*key);
        }
        return;
    }
    case SDL_MOUSEMOTION: {
        if (_event.motion.which == SDL_TOUCH_MOUSEID) return; // SDL's copy of a touch
        std::optional<WindowMap> map = MapOf(_event.motion.windowID);
        if (!map) return;
        _report.MouseMotion(map->Pixels(float(_event.motion.x), float(_event.motion.y)),
                            map->Delta(float(_event.motion.xrel), float(_event.motion.yrel)));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        std::optional<MouseButton> button = ButtonOf(_event.button.button);
        // SDL can also send a touch as a left click, which would make one tap arrive both as a
        // touch and as a mouse press.
        if (!button || _event.button.which == SDL_TOUCH_MOUSEID) return;
        if (_event.type == SDL_MOUSEBUTTONDOWN) {
            _report.MouseButtonDown(*button);
        } else {
            _report.MouseButtonUp(*button);
        }
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (_event.wheel.which == SDL_TOUCH_MOUSEID) return;
        // With flipped scrolling SDL delivers the values reversed; multiplying by -1 restores the
        // usual sense.
        float flip = _event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        _report.MouseWheel({_event.wheel.preciseX * flip, _event.wheel.preciseY * flip});
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& finger = _event.tfinger;
        std::optional<WindowMap> map = MapOf(finger.windowID);
        if (!map) return;
        // SDL gives touch positions as fractions of the window, so they become points first. In an
        // 800 by 600 window at 2 pixels per point, (0.25, 0.5) is point (200, 300) and pixel (400,
        // 600).
        Vec2 position = map->Pixels(finger.x * map->width, finger.y * map->height);
        if (_event.type == SDL_FINGERDOWN) {
            _report.TouchDown(Finger(finger, true), position);
        } else if (_event.type == SDL_FINGERMOTION) {
            _report.TouchMove(Finger(finger, false), position);
        } else {
            _report.TouchUp(Finger(finger, false), position);
            // Erased only after the report, which still needs the number.
            fingers.erase({finger.touchId, finger.fingerId});
        }
        return;
    }
    // For an added pad SDL puts the device index in which; for a removed one it is the instance
    // id. OpenPad and ClosePad each expect their own kind.
    case SDL_CONTROLLERDEVICEADDED:
        OpenPad(_event.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        ClosePad(_event.cdevice.which, _report);
        return;
    default:
        return; // controller state is read whole below; the rest is not ours to keep
    }
}

// Each part starts by itself, so a device without sensors still has keys and pads.
SdlInput::SdlInput() : m_state(std::make_unique<State>()) {
    m_state->events = m_state->Start(SDL_INIT_EVENTS, "events");
    m_state->controllers = m_state->Start(SDL_INIT_GAMECONTROLLER, "game controllers");
    m_state->sensors = m_state->Start(SDL_INIT_SENSOR, "sensors");
}

// Devices are closed before the subsystems they belong to, which are then quit in the reverse
// order of their start.
SdlInput::~SdlInput() {
    for (auto& pad : m_state->pads) SDL_GameControllerClose(pad.second);
    if (m_state->accelerometer) SDL_SensorClose(m_state->accelerometer);
    if (m_state->sensors) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    if (m_state->controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_state->events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Says that SDL's events are running, not that a keyboard is plugged in; the same holds for the
// mouse.
bool SdlInput::hasKeyboard() const { return m_state->events; }
bool SdlInput::hasMouse() const { return m_state->events; }
bool SdlInput::hasAccelerometer() const { return m_state->FindAccelerometer() >= 0; }

void SdlInput::Poll(InputReport& _report) {
    if (!m_state->events) return;
    // SDL_PeepEvents does not collect new events itself, so without this call the queue would miss
    // the latest input.
    SDL_PumpEvents();
    SDL_Event events[64];
    for (const auto& [first, last] : s_ranges) {
        int count;
        // Empties a range in batches: 150 waiting events come as 64, 64 and 22, then 0 ends the
        // loop. An error is negative and ends it too.
        while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, first, last)) > 0) {
            for (int i = 0; i < count; ++i) m_state->Handle(events[i], _report);
        }
    }
    // Reported in each poll whether or not anything changed. Pads removed by the events above are
    // already gone from the list.
    for (const auto& [id, pad] : m_state->pads) _report.GamepadState(id, ReadPad(pad));
    if (m_state->accelerometer) {
        float data[3] = {0.0f, 0.0f, 0.0f};
        // A failed read reports nothing in this poll. A reading of 9.80665 on an axis becomes -1
        // g.
        if (SDL_SensorGetData(m_state->accelerometer, data, 3) == 0) {
            // SDL reports the push that holds the device up, in m/s²; the game reads gravity in g.
            _report.Acceleration(Vec3{data[0], data[1], data[2]} * (-1.0f / SDL_STANDARD_GRAVITY));
        }
    }
}

// Can be called repeatedly with the same value. Switching off clears the pointer, so neither Poll
// nor the destructor touches a closed sensor.
void SdlInput::SetAccelerometerEnabled(bool _enabled) {
    if (!_enabled) {
        if (m_state->accelerometer) SDL_SensorClose(m_state->accelerometer);
        m_state->accelerometer = nullptr;
        return;
    }
    int index = m_state->FindAccelerometer();
    // An open sensor is not opened again, since SDL counts opens and there is one close. If none
    // is found the pointer stays null and Poll skips it.
    if (!m_state->accelerometer && index >= 0) m_state->accelerometer = SDL_SensorOpen(index);
}

} // namespace Platform
