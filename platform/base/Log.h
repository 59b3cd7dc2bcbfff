#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Info, Warning, Error };

// The program's one log. Lines go to standard error unless a capture is active.
// Writers run on the main thread or during start-up; the sink is not guarded.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view _line);
    static void Warning(std::string_view _line);
    static void Error(std::string_view _line);
    static void Write(LogLevel _level, std::string_view _line);

    // Replaces the sink; returns the previous one. An empty sink restores standard error.
    static Sink SetSink(Sink _sink);
};

// Collects every line written while it lives, for tests; restores the previous sink after.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return m_lines; }
    int Count(LogLevel _level) const;
    bool Contains(std::string_view _text) const;

private:
    std::vector<Line> m_lines;
    Log::Sink m_previous;
};

} // namespace Platform
