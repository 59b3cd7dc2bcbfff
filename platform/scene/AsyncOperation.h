#pragma once

#include <memory>

#include "platform/base/Event.h"

namespace Platform {

// Work that finishes over several frames (a scene or asset load, a build),
// shared between its producer, which reports progress and completion, and the
// routines that wait for it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return m_done; }
    // Done without its result (a missing or damaged file, say).
    bool failed() const { return m_failed; }
    // 0..1; 1 once done.
    float progress() const { return m_progress; }

    // Raised once, when the operation completes.
    Event<> completed;

    // Clamped to 0..1; ignored once done.
    void SetProgress(float _progress);
    // Sets progress 1 and raises completed; only the first call, of this or
    // Fail, counts.
    void Complete();
    // Completes as failed.
    void Fail();

    // Kept on the frame of the routine that works an operation: when the
    // routine is dropped before it finished (the app quits), the operation
    // fails instead of staying open, so nothing waits for it for ever.
    struct FailUnlessDone {
        std::shared_ptr<AsyncOperation> operation;
        ~FailUnlessDone() {
            if (operation && !operation->isDone()) operation->Fail();
        }
    };

private:
    float m_progress = 0.0f;
    bool m_done = false;
    bool m_failed = false;
};

} // namespace Platform
