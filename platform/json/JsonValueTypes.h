#pragma once

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"
#include "platform/json/Json.h"

// The JSON forms of the shared value types inside records: {"x", "y", "z"} as
// the truss files write positions, and {"r", "g", "b", "a"}.
namespace Platform {

BENTFOLD_JSON_RECORD(Vec3, x, y, z)
BENTFOLD_JSON_RECORD(Color, r, g, b, a)

} // namespace Platform
