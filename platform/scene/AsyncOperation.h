#pragma once

#include "platform/base/Event.h"

namespace Platform {

// Work that finishes over several frames (a scene or asset load, a build),
// shared between its producer, which reports progress and completion, and the
// routines that wait for it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return m_done; }
    // 0..1; 1 once done.
    float progress() const { return m_progress; }

    // Raised once, when the operation completes.
    Event<> completed;

    // Clamped to 0..1; ignored once done.
    void SetProgress(float _progress);
    // Sets progress 1 and raises completed; only the first call counts.
    void Complete();

private:
    float m_progress = 0.0f;
    bool m_done = false;
};

} // namespace Platform
