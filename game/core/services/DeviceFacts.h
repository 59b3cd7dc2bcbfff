#pragma once

#include <cstdint>

namespace Bentfold {

// What the quality detection looks at.
struct DeviceFacts {
    bool mobile = false;
    int64_t memoryMegabytes = 0;
    int processors = 1;

    // This device.
    static DeviceFacts Current();
};

} // namespace Bentfold
