/*
 * Sends log lines to one process-wide sink, or to standard error while that sink is empty.
 * LogCapture swaps its own sink in when constructed and puts the previous one back when destroyed,
 * so nested captures must end in reverse order.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <utility>

namespace Platform {

namespace {

// Built on first use, so a line logged during static start-up already finds a constructed sink.
Log::Sink& CurrentSink() {
    static Log::Sink s_sink;
    return s_sink;
}

const char* LevelName(LogLevel _level) {
    switch (_level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

} // namespace

void Log::Info(std::string_view _line) { Write(LogLevel::Info, _line); }
void Log::Warning(std::string_view _line) { Write(LogLevel::Warning, _line); }
void Log::Error(std::string_view _line) { Write(LogLevel::Error, _line); }

void Log::Write(LogLevel _level, std::string_view _line) {
    Sink& sink = CurrentSink();
    if (sink) {
        sink(_level, _line);
        return;
    }
    // A string_view need not end in a zero, so the precision bounds the read.
    std::fprintf(stderr, "%s: %.*s\n", LevelName(_level), static_cast<int>(_line.size()), _line.data());
}

Log::Sink Log::SetSink(Sink _sink) { return std::exchange(CurrentSink(), std::move(_sink)); }

LogCapture::LogCapture() {
    // The lambda holds this, so the capture must stay at one address.
    m_previous = Log::SetSink([this](LogLevel _level, std::string_view _line) {
        m_lines.push_back({_level, std::string(_line)});
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(m_previous)); }

int LogCapture::Count(LogLevel _level) const {
    int count = 0;
    for (const Line& line : m_lines) {
        if (line.level == _level) ++count;
    }
    return count;
}

bool LogCapture::Contains(std::string_view _text) const {
    for (const Line& line : m_lines) {
        if (line.text.find(_text) != std::string::npos) return true;
    }
    return false;
}

} // namespace Platform
