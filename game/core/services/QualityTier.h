#pragma once

#include <cstdint>

namespace Bentfold {

// The graphics quality tier, stored in the settings as its number.
enum class QualityTier : int32_t { Low = 0, Medium = 1, High = 2 };

} // namespace Bentfold
