/*
 * Tracks progress and a single completion; once done, later calls change nothing.
 */
#include "platform/scene/AsyncOperation.h"

#include <algorithm>

namespace Platform {

void AsyncOperation::SetProgress(float _progress) {
    if (m_done) return;
    m_progress = std::clamp(_progress, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
    if (m_done) return;
    m_progress = 1.0f;
    // Set before raising, so a listener that calls back in returns early.
    m_done = true;
    completed.Raise();
}

void AsyncOperation::Fail() {
    if (m_done) return;
    // Set first, so listeners of completed already see the failure.
    m_failed = true;
    Complete();
}

} // namespace Platform
