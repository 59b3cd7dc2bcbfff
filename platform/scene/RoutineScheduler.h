#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/Routine.h"

namespace Platform {

class Component;

// One started routine: its outermost frame, the innermost one that waits and
// what it waits for.
struct RoutineState {
    std::uint64_t id = 0;
    Routine root;
    Routine::Handle leaf;
    Component* owner = nullptr; // none for the platform's own (loads), which outlive scenes
    RoutineWait wait;
    int waitFrame = 0; // the frame in which it began to wait
    bool running = false;
    bool finished = false; // ended or stopped; its entry goes at the next compaction
};

// Steps the started routines once per frame, in the order they were started.
// Part of the scene machinery; game code uses Component::StartRoutine.
class RoutineScheduler {
public:
    // Runs _routine up to its first wait and keeps it; the owner, if any, has been checked.
    RoutineHandle Start(Component* _owner, Routine _routine);
    void Stop(RoutineHandle _handle);
    void StopAll(const Component& _owner);
    // Resumes every routine whose wait is over.
    void Step();
    // Drops every routine (shut-down).
    void Clear();

private:
    void Resume(RoutineState& _state);
    void Finish(RoutineState& _state);
    bool Ready(const RoutineState& _state) const;
    void Compact();

    std::vector<std::unique_ptr<RoutineState>> m_routines;
    std::uint64_t m_lastId = 0;
    int m_iterating = 0; // while above 0 entries stay where they are
};

} // namespace Platform
