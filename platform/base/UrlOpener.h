#pragma once

#include <string>
#include <vector>

namespace Platform {

// Hands web links ("http://", "https://") and folder links ("file://") to the
// system, which opens them in the browser or the file manager.
struct UrlOpener {
    // False, with a warning, for another scheme, a control character or a link
    // longer than MaxLength, and when the system has no opener to start.
    static bool Open(const std::string& _url);

    static constexpr size_t MaxLength = 4096;

    // While one lives, accepted links are recorded instead of opened (tests).
    class Recording {
    public:
        Recording();
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

        const std::vector<std::string>& urls() const { return m_urls; }

    private:
        friend struct UrlOpener;
        std::vector<std::string> m_urls;
        Recording* m_outer;
    };
};

} // namespace Platform
