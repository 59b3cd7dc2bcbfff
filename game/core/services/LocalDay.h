#pragma once

#include <string>

namespace Bentfold {

// The local date as "yyyyMMdd", the key of every per-day counter. It reads the
// platform's injectable clock (Platform::Time), so tests move midnight by hand.
struct LocalDay {
    static std::string Today();
};

} // namespace Bentfold
