#pragma once

#include <string>

#include "platform/scene/Clock.h"

namespace Platform {

// The frame clock. Scaled time drives gameplay and the fixed steps; unscaled
// time drives UI timers, camera smoothing and anything that must run while the
// game is paused. Values are those of the current frame (or, inside a fixed
// step, of that step); only realtimeSinceStartup reads the clock live.
class Time {
public:
    // Scaled seconds of this frame; the fixed step length inside a fixed step.
    static float deltaTime();
    // Seconds of this frame as the clock measured them, neither scaled nor capped.
    static float unscaledDeltaTime();
    // Scaled seconds since start at this frame; the current step's time inside a fixed step.
    static float time();
    static float unscaledTime();

    // Length of one fixed step in scaled seconds (0.02 by default).
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float _seconds);
    // Scaled time at which the latest fixed step began; time() - fixedTime() is
    // the part of the next step that has elapsed.
    static float fixedTime();

    // Speed of scaled time: 1 normal, 0 stops it and the fixed steps.
    static float timeScale();
    static void setTimeScale(float _scale);

    // The backlog cap: scaled time advances by at most this much in one frame
    // (1/3 s by default), which bounds the fixed steps a slow frame can owe.
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float _seconds);

    // Frames begun since start; 1 during the first frame.
    static int frameCount();

    // Frames per second the program asks for; -1 (the default) leaves it to the platform.
    static int targetFrameRate();
    static void setTargetFrameRate(int _framesPerSecond);

    // Real seconds since start, read from the clock now.
    static float realtimeSinceStartup();
    static LocalDateTime localNow();
    // The local date as "yyyyMMdd": the key of per-day counters.
    static std::string localDateKey();
    // Seconds from now to the next local midnight, 1..86400, counted on the
    // wall clock (midnight of today plus one day, minus now).
    static int secondsToLocalMidnight();

    static bool inFixedStep();

    // Reads time from _clock from now on (the system clock for null) and starts
    // time over with the default settings. The clock must outlive its use.
    static void SetClock(Clock* _clock);
    // Starts time over with the default settings on the current clock.
    static void Reset();

private:
    friend class FrameLoop;

    static void BeginFrame();
    // Starts the next fixed step this frame owes; false when it owes none.
    static bool BeginFixedStep();
    static void EndFixedStep();
};

} // namespace Platform
