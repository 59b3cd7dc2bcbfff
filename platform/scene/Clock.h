#pragma once

namespace Platform {

// A local calendar date and wall-clock time.
struct LocalDateTime {
    int year, month, day; // month and day from 1
    int hour, minute, second;

    bool operator==(const LocalDateTime&) const = default;
};

// Where the platform reads time from: a steady clock in seconds and the local
// date. Tests put a ManualClock in its place (Time::SetClock).
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds on a steady clock; only differences count.
    virtual double Seconds() const = 0;
    virtual LocalDateTime LocalNow() const = 0;
};

// The machine's steady clock and local time zone.
class SystemClock final : public Clock {
public:
    double Seconds() const override;
    LocalDateTime LocalNow() const override;
};

} // namespace Platform
