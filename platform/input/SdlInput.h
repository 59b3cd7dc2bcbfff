#pragma once

#include <memory>

#include "platform/input/InputSource.h"

namespace Platform {

// The device's input through SDL2: keys, the mouse, touches, game controllers and the
// accelerometer (a sensor SDL offers on phones; desktop Linux has none).
//
// It takes from SDL's event queue only the events it reads (keys down and up, mouse, touch,
// joystick and controller, sensor), so the window's owner still finds its own there, text
// input included. Positions come in window points and go out as pixels with the origin at
// the bottom left; events on no known window carry no position.
class SdlInput final : public InputSource {
public:
    // Starts SDL's event, game-controller and sensor parts; a part that does not start is left
    // out with a warning, and without events the source reports nothing.
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    bool hasKeyboard() const override;
    bool hasMouse() const override;
    bool hasAccelerometer() const override;
    void Poll(InputReport& _report) override;
    void SetAccelerometerEnabled(bool _enabled) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Platform
