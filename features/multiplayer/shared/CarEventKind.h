#pragma once

#include <cstdint>

namespace Bentfold::Net {

enum class CarEventKind : uint8_t {
    // The argument is the index of the broken joint in the car's joint list.
    JointBroken = 1,
    // Defined; never sent, ignored when received.
    Horn = 2,
};

} // namespace Bentfold::Net
