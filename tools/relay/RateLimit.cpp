/*
 * Refills the bucket lazily from the caller's clock on each take, so no timer runs and a refusal
 * spends nothing.
 */
#include "tools/relay/RateLimit.h"

#include <algorithm>

namespace Bentfold::Relay {

bool RateLimit::Take(double _amount, double _nowMs) {
    if (m_lastMs >= 0 && _nowMs > m_lastMs)
        m_tokens = std::min(m_burst, m_tokens + (_nowMs - m_lastMs) * 0.001 * m_rate);
    m_lastMs = std::max(m_lastMs, _nowMs);
    if (m_tokens < _amount) return false;
    m_tokens -= _amount;
    return true;
}

} // namespace Bentfold::Relay
