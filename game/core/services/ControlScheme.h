#pragma once

#include <cstdint>

namespace Bentfold {

// How the player steers, stored in the settings as its number.
enum class ControlScheme : int32_t { Buttons = 0, Wheel = 1, Tilt = 2 };

} // namespace Bentfold
