/*
 * Turns a hand-moved count of seconds into a calendar date and time: a stored base plus the whole
 * seconds counted since that base was set.
 */
#include "platform/scene/ManualClock.h"

#include <chrono>
#include <cmath>

namespace Platform {

LocalDateTime ManualClock::LocalNow() const {
    using namespace std::chrono;
    sys_days base = year{m_localBase.year} / month{static_cast<unsigned>(m_localBase.month)} /
                    day{static_cast<unsigned>(m_localBase.day)};
    // Floored, not rounded: 2.9 seconds after the default base of 12:00:00 reads 12:00:02.
    auto elapsed = static_cast<long long>(std::floor(m_seconds - m_localBaseSeconds));
    sys_seconds now =
        base + hours{m_localBase.hour} + minutes{m_localBase.minute} + seconds{m_localBase.second} + seconds{elapsed};
    // Splitting at midnight carries the date along: 43200 seconds after noon on 1 January gives
    // 0:00:00 on 2 January.
    sys_days today = floor<days>(now);
    year_month_day date{today};
    hh_mm_ss<seconds> clock{now - today};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<int>(clock.seconds().count())};
}

void ManualClock::SetLocalNow(LocalDateTime _now) {
    m_localBase = _now;
    // Elapsed time counts from here, so earlier advances are not added to the new base.
    m_localBaseSeconds = m_seconds;
}

} // namespace Platform
