/*
 * Turns a core status into a log entry and a break request. CheckError ignores zero and negative
 * codes; a positive one is logged, counted, and raises SIGTRAP only while a tracer is attached. It
 * returns normally, so callers continue after a failure.
 */
#include <csignal>
#include <fstream>
#include <string>

#include "platform/base/Log.h"
#include "runtime/native/KvNativeCall.h"

namespace {

int32_t s_breakRequests = 0;

// A break without a debugger to catch it would end the process.
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The label is ten characters long, so substr(10) leaves the pid; 0 means no tracer.
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0) return std::stoi(line.substr(10)) != 0;
    return false;
}

void RequestBreak() {
    ++s_breakRequests;
    if (DebuggerAttached()) std::raise(SIGTRAP);
}

} // namespace

void KvNative::CheckError(int32_t _status) {
    if (_status <= 0) return;
    Platform::Log::Error(Lattix::ErrorDescription(_status));
    RequestBreak();
}

std::string KvNative::ErrorGetDescription(int32_t _code) { return Lattix::ErrorDescription(_code); }

int32_t KvNative::BreakRequests() { return s_breakRequests; }
