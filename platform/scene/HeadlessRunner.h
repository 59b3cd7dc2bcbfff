#pragma once

#include "platform/scene/ManualClock.h"

namespace Platform {

// Runs the frame loop without a window or a real clock, for tests and tools:
// each frame first moves its clock by frameTime. It starts time over when made;
// when it goes it sends the quit notice, destroys every object and gives time
// back to the system clock.
class HeadlessRunner {
public:
    explicit HeadlessRunner(double _frameTime = 1.0 / 60.0);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // Real seconds between two frames.
    double frameTime;

    void RunFrame();
    void RunFrames(int _count);

    ManualClock& clock() { return m_clock; }

private:
    ManualClock m_clock;
};

} // namespace Platform
