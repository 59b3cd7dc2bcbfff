#include "platform/base/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string_view>
#include <thread>

#include "platform/base/Log.h"

extern char** environ;

namespace Platform {

namespace {

UrlOpener::Recording* s_recording = nullptr;

bool Acceptable(const std::string& _url) {
    if (_url.size() > UrlOpener::MaxLength) return false;
    for (const char c : _url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return false;
    }
    const std::string_view url = _url;
    for (const std::string_view scheme : {"http://", "https://", "file://"}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    }
    return false;
}

} // namespace

UrlOpener::Recording::Recording() : m_outer(s_recording) { s_recording = this; }

UrlOpener::Recording::~Recording() { s_recording = m_outer; }

bool UrlOpener::Open(const std::string& _url) {
    if (!Acceptable(_url)) {
        Log::Warning("[System] Not opening a link that is not a web or folder link");
        return false;
    }
    if (s_recording) {
        s_recording->m_urls.push_back(_url);
        return true;
    }
    // No shell: the link is one argument of the desktop's opener.
    std::string program = "xdg-open";
    std::string argument = _url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("[System] The system has no program to open links with");
        return false;
    }
    // The opener returns at once or lingers with the browser; reaping it off the
    // main thread keeps no zombie without blocking the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace Platform
