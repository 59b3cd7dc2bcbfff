#include "platform/assets/Asset.h"

#include <atomic>

namespace Platform {

std::int64_t Asset::NextIdentity() {
    // Assets made at run time may come from jobs; the counter only grows.
    static std::atomic<std::int64_t> s_last{0};
    return ++s_last;
}

} // namespace Platform
