/*
 * Drives a frame by raising hooks and running SceneRuntime passes in a fixed order, and relays the
 * pause and quit notices to the same runtime.
 */
#include "platform/scene/FrameLoop.h"

#include "platform/scene/SceneRuntime.h"
#include "platform/scene/Time.h"

namespace Platform {

namespace {

bool s_paused = false;

} // namespace

Event<> FrameLoop::input;
Event<float> FrameLoop::rigidStep;
Event<> FrameLoop::afterRigidStep;
Event<> FrameLoop::triggerReports;
Event<> FrameLoop::render;

void FrameLoop::RunFrame() {
    SceneRuntime& runtime = SceneRuntime::Get();
    Time::BeginFrame();
    input.Raise();
    while (Time::BeginFixedStep()) {
        runtime.StartPass();
        runtime.FixedUpdatePass();
        rigidStep.Raise(Time::fixedDeltaTime());
        afterRigidStep.Raise();
        runtime.AfterRigidStepPass();
        triggerReports.Raise();
        Time::EndFixedStep();
    }
    // Repeated outside the loop because a frame may owe no fixed step, and the steps may have
    // added components.
    runtime.StartPass();
    runtime.UpdatePass();
    runtime.routines().Step();
    runtime.LateUpdatePass();
    runtime.EndOfFrame();
    render.Raise();
}

void FrameLoop::SetPaused(bool _paused) {
    if (s_paused == _paused) return;
    // Stored before the pass, so callbacks that ask paused() get the new state.
    s_paused = _paused;
    SceneRuntime::Get().PausePass(_paused);
}

bool FrameLoop::paused() { return s_paused; }

void FrameLoop::Quit() {
    SceneRuntime& runtime = SceneRuntime::Get();
    // Quit callbacks run while the objects still exist, so this must come before the destruction.
    runtime.QuitPass();
    runtime.DestroyEverything();
    s_paused = false;
}

} // namespace Platform
