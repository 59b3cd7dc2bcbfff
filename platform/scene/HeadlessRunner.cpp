/*
 * Steps the frame loop by hand on a clock that it owns and lends to Time from construction to
 * destruction.
 */
#include "platform/scene/HeadlessRunner.h"

#include "platform/scene/FrameLoop.h"
#include "platform/scene/Time.h"

namespace Platform {

HeadlessRunner::HeadlessRunner(double _frameTime) : frameTime(_frameTime) { Time::SetClock(&m_clock); }

HeadlessRunner::~HeadlessRunner() {
    // Quitting comes first, while Time still reads m_clock; the clock is then detached because the
    // member dies with this object.
    FrameLoop::Quit();
    Time::SetClock(nullptr);
}

void HeadlessRunner::RunFrame() {
    m_clock.Advance(frameTime);
    FrameLoop::RunFrame();
}

void HeadlessRunner::RunFrames(int _count) {
    for (int i = 0; i < _count; ++i) RunFrame();
}

} // namespace Platform
