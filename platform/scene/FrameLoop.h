#pragma once

#include "platform/base/Event.h"

namespace Platform {

// One frame, on the main thread:
//   1. input
//   2. each fixed step the scaled time owes (none while the time scale is 0):
//      Start of new components, FixedUpdate, the rigid step, the after-rigid-step
//      hooks, OnAfterRigidStep (components in execution order), then the trigger
//      reports
//   3. Start of new components, Update
//   4. the routines
//   5. LateUpdate
//   6. end of frame: deferred destruction, then the memory of destroyed objects
//   7. render
// The hooks are how the input, physics and rendering layers plug in.
class FrameLoop {
public:
    // Polls the input sources, first in the frame.
    static Event<> input;
    // The rigid-body step, with the step length in seconds; the physics bridge
    // steps its world here.
    static Event<float> rigidStep;
    // Right after the rigid step, before the components' OnAfterRigidStep.
    static Event<> afterRigidStep;
    // Last in the fixed step, after OnAfterRigidStep: the physics bridge sends
    // the step's trigger overlaps here.
    static Event<> triggerReports;
    // Draws the frame, last.
    static Event<> render;

    static void RunFrame();

    // The app's pause notice: OnApplicationPause reaches the active components
    // when the state changes.
    static void SetPaused(bool _paused);
    static bool paused();

    // The quit notice: OnApplicationQuit reaches the active components, then
    // every object of every scene is destroyed and the routines dropped.
    static void Quit();
};

} // namespace Platform
