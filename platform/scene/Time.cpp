/*
 * Keeps one shared time state that the getters read and the frame loop advances. BeginFrame
 * measures the clock and moves scaled and unscaled time on; BeginFixedStep is then called until it
 * returns false, with EndFixedStep after each step it grants. Between those two calls deltaTime()
 * and time() answer for the step instead of the frame. Totals are summed in doubles and narrowed
 * to float only when returned.
 */
#include "platform/scene/Time.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/TextFormat.h"

namespace Platform {

namespace {

// Fixed-step arithmetic runs in doubles; a step is due when the remaining
// time falls short of it by no more than this, so that frame times that are
// whole multiples of the step give whole step counts.
constexpr double StepTolerance = 1e-9;

struct TimeState {
    Clock* clock = nullptr;
    double start = 0.0;
    double lastFrame = 0.0;

    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;

    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
};

SystemClock& DefaultClock() {
    static SystemClock s_clock;
    return s_clock;
}

TimeState& State() {
    static TimeState s_state{&DefaultClock()};
    return s_state;
}

} // namespace

float Time::deltaTime() {
    const TimeState& s = State();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}

float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }

float Time::time() {
    const TimeState& s = State();
    return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}

float Time::unscaledTime() { return static_cast<float>(State().unscaledTime); }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }

void Time::setFixedDeltaTime(float _seconds) {
    // Written as a negated comparison so that NaN is refused too; a step of 0 would keep
    // BeginFixedStep returning true without end.
    if (!(_seconds > 0.0f)) {
        Log::Error("[Time] the fixed step must be longer than 0 s");
        return;
    }
    State().fixedDeltaTime = _seconds;
}

float Time::fixedTime() { return static_cast<float>(State().fixedTime); }
float Time::timeScale() { return State().timeScale; }

void Time::setTimeScale(float _scale) {
    // 0 is allowed and pauses scaled time; a negative scale would run it backwards, away from
    // fixedTime.
    if (std::isnan(_scale) || _scale < 0.0f) {
        Log::Error("[Time] the time scale must be 0 or more");
        return;
    }
    State().timeScale = _scale;
}

float Time::maximumDeltaTime() { return State().maximumDeltaTime; }

void Time::setMaximumDeltaTime(float _seconds) {
    if (!(_seconds > 0.0f)) {
        Log::Error("[Time] the largest frame time must be longer than 0 s");
        return;
    }
    State().maximumDeltaTime = _seconds;
}

int Time::frameCount() { return State().frameCount; }
int Time::targetFrameRate() { return State().targetFrameRate; }
void Time::setTargetFrameRate(int _framesPerSecond) { State().targetFrameRate = _framesPerSecond; }

float Time::realtimeSinceStartup() {
    const TimeState& s = State();
    return static_cast<float>(s.clock->Seconds() - s.start);
}

LocalDateTime Time::localNow() { return State().clock->LocalNow(); }

std::string Time::localDateKey() {
    LocalDateTime now = localNow();
    return TextFormat::Format("{0:0000}{1:00}{2:00}", now.year, now.month, now.day);
}

int Time::secondsToLocalMidnight() {
    constexpr int SecondsPerDay = 24 * 60 * 60;
    // Read once so that hour, minute and second belong to the same moment. At 23:59:30 this gives
    // 86400 - 86340 - 30 = 30, and at midnight the full 86400.
    LocalDateTime now = localNow();
    // A leap second (23:59:60) still leaves one second to go.
    return std::max(1, SecondsPerDay - (now.hour * 60 + now.minute) * 60 - now.second);
}

bool Time::inFixedStep() { return State().inFixedStep; }

void Time::SetClock(Clock* _clock) {
    State().clock = _clock ? _clock : &DefaultClock();
    // Start and last frame must come from the new clock, since readings of two clocks cannot be
    // subtracted.
    Reset();
}

void Time::Reset() {
    TimeState& s = State();
    Clock* clock = s.clock;
    // Only the clock survives: time scale, step length, frame count and the fixed-step flag all
    // return to their defaults.
    s = TimeState{clock};
    s.start = clock->Seconds();
    s.lastFrame = s.start;
}

void Time::BeginFrame() {
    TimeState& s = State();
    double now = s.clock->Seconds();
    // A clock that steps back gives a frame of 0 s; the next frame is measured from the new,
    // earlier reading.
    double elapsed = std::max(0.0, now - s.lastFrame);
    s.lastFrame = now;
    ++s.frameCount;
    s.unscaledDeltaTime = static_cast<float>(elapsed);
    s.unscaledTime += elapsed;
    // The cap applies after scaling: 0.25 s at scale 2 would be 0.5 s and becomes 1/3 s by
    // default. Unscaled time keeps the full 0.25 s.
    s.deltaTime = std::min(static_cast<float>(elapsed) * s.timeScale, s.maximumDeltaTime);
    s.time += s.deltaTime;
}

bool Time::BeginFixedStep() {
    TimeState& s = State();
    double step = s.fixedDeltaTime;
    // With 0.05 s owed and a step of 0.02 s, two steps are granted and about 0.01 s stays for
    // later frames.
    if (s.time - s.fixedTime < step - StepTolerance) return false;
    // Advanced before the step runs, so time() inside the first step reads 0.02, not 0.
    s.fixedTime += step;
    s.inFixedStep = true;
    return true;
}

void Time::EndFixedStep() { State().inFixedStep = false; }

} // namespace Platform
