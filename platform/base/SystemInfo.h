#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// What the device tells about itself.
struct SystemInfo {
    // The two-letter code of the system language ("en", "ru", ...), lower case;
    // "en" when the system names none.
    static std::string LanguageCode();
    static int ProcessorCount();
    // Physical memory in megabytes; 0 when unknown.
    static int64_t MemoryMegabytes();
    // Phones and tablets; the desktop build answers false to both.
    static constexpr bool IsMobile() { return false; }
    static constexpr bool IsAndroid() { return false; }
};

} // namespace Platform
