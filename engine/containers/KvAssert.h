#pragma once

// KV_ASSERT states an invariant of the core's own data, never a check of
// outside input (the API verifies that and answers a status). The Test build
// aborts with the condition and its place when one breaks; Release (NDEBUG)
// compiles the condition away unevaluated, so a condition must have no side
// effects and results are the same bits either way.

#ifdef NDEBUG
#define KV_ASSERT(condition) static_cast<void>(0)
#else
#include <cstdio>
#include <cstdlib>

namespace Lattix {

[[noreturn]] inline void KvAssertFailed(const char* _condition, const char* _file, int _line) {
    std::fprintf(stderr, "%s:%d: physics core invariant broken: %s\n", _file, _line, _condition);
    std::abort();
}

} // namespace Lattix

#define KV_ASSERT(condition)                                                                                           \
    ((condition) ? static_cast<void>(0) : ::Lattix::KvAssertFailed(#condition, __FILE__, __LINE__))
#endif
