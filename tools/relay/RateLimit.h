#pragma once

#include <cstdint>

namespace Bentfold::Relay {

// A token bucket: `rate` tokens a second up to `burst`; a take that finds too few is refused.
class RateLimit {
public:
    RateLimit() = default;
    RateLimit(double _rate, double _burst) : m_rate(_rate), m_burst(_burst), m_tokens(_burst) {}

    // Refills for the time since the last call, then takes _amount if it is there.
    bool Take(double _amount, double _nowMs);

private:
    double m_rate = 0;
    double m_burst = 0;
    double m_tokens = 0;
    double m_lastMs = -1;
};

} // namespace Bentfold::Relay
