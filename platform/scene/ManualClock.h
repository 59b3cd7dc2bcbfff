#pragma once

#include "platform/scene/Clock.h"

namespace Platform {

// A clock that moves only when told to; its local date and time move with it.
class ManualClock final : public Clock {
public:
    double Seconds() const override { return m_seconds; }
    LocalDateTime LocalNow() const override;

    void Advance(double _seconds) { m_seconds += _seconds; }
    // The local date and time from now on; later advances move it forward.
    void SetLocalNow(LocalDateTime _now);

private:
    double m_seconds = 0.0;
    LocalDateTime m_localBase{2024, 1, 1, 12, 0, 0};
    double m_localBaseSeconds = 0.0;
};

} // namespace Platform
