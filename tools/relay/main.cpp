// bentfold-relay: the relay server Bentfold players connect to for online rooms.

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "tools/relay/RelayArguments.h"
#include "tools/relay/RelayServer.h"

namespace {

volatile std::sig_atomic_t s_stop = 0;

void OnSignal(int) { s_stop = 1; }

// Log lines with the local date and time in front, for whoever reads the server's log later.
void WriteStamped(Platform::LogLevel _level, std::string_view _line) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    const char* level = _level == Platform::LogLevel::Info      ? "info"
                        : _level == Platform::LogLevel::Warning ? "warning"
                                                                : "error";
    std::fprintf(stderr, "%s %s: %.*s\n", stamp, level, static_cast<int>(_line.size()), _line.data());
}

} // namespace

int main(int _argc, char** _argv) {
    using namespace Bentfold::Relay;
    RelaySettings settings;
    std::string error;
    if (!RelayArguments::Parse(std::vector<std::string>(_argv + 1, _argv + _argc), settings, error)) {
        if (!error.empty()) std::fprintf(stderr, "bentfold-relay: %s\n", error.c_str());
        std::fputs(RelayArguments::Usage, error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    Platform::Log::SetSink(WriteStamped);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    RelayServer server(settings);
    if (!server.Start()) return 1;
    // Poll waits for traffic at most 5 ms, so a signal ends the loop within that.
    while (!s_stop) server.Poll(5);
    server.Stop();
    return 0;
}
