/*
 * Answers each query afresh from the environment, the standard library or sysconf, with a fallback
 * for an unknown value.
 */
#include "platform/base/SystemInfo.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <thread>

namespace Platform {

std::string SystemInfo::LanguageCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value || std::string(value) == "C" || std::string(value) == "POSIX") continue;
        std::string code;
        // Stops at the first non-letter or after three letters, so "ru_RU.UTF-8" gives "ru".
        for (const char* p = value; *p && std::isalpha(static_cast<unsigned char>(*p)) && code.size() < 3; ++p) {
            code.push_back(char(std::tolower(static_cast<unsigned char>(*p))));
        }
        if (!code.empty()) return code;
    }
    return "en";
}

int SystemInfo::ProcessorCount() {
    const unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    return count == 0 ? 1 : int(count);
}

int64_t SystemInfo::MemoryMegabytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Widened first so a 32-bit long cannot overflow; 4194304 pages of 4096 bytes give 16384.
    return int64_t(pages) * int64_t(size) / (1024 * 1024);
}

} // namespace Platform
