#pragma once

namespace Platform {

class InputReport;

// Where input comes from: SdlInput on a device, ScriptedInput in tests and tools. Input polls
// every source it holds first in each frame.
class InputSource {
public:
    virtual ~InputSource() = default;

    // The devices it has; Input reads none of a kind that no source has.
    virtual bool hasKeyboard() const { return false; }
    virtual bool hasMouse() const { return false; }
    virtual bool hasAccelerometer() const { return false; }

    // Reports what happened since the previous poll, in the order it happened.
    virtual void Poll(InputReport& _report) = 0;
    // The game switches the accelerometer on while it steers by tilt, off otherwise.
    virtual void SetAccelerometerEnabled(bool _enabled) { (void)_enabled; }
};

} // namespace Platform
