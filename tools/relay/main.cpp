// bentfold-relay: the relay server Bentfold players connect to for online rooms.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/relay/RelayArguments.h"
#include "tools/relay/RelayServer.h"

namespace {

volatile std::sig_atomic_t s_stop = 0;

void OnSignal(int) { s_stop = 1; }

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
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    RelayServer server(settings);
    if (!server.Start()) return 1;
    // Poll waits for traffic at most 5 ms, so a signal ends the loop within that.
    while (!s_stop) server.Poll(5);
    server.Stop();
    return 0;
}
