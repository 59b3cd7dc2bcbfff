#pragma once

namespace Lattix {

// The core's one small threshold: 2^-23, the spacing of floats just above 1
// (FLT_EPSILON). Lengths, weights, impulses and steps at or below it count as
// none; parameters within it of a range's ends count as inside.
inline constexpr float KvEpsilon = 0x1p-23f;
// The upper bound of a parameter or weight sum that still counts as inside, 1 + 2^-23.
inline constexpr float KvOnePlusEpsilon = 1.0f + KvEpsilon;

static_assert(KvEpsilon == 1.1920929e-7f && KvOnePlusEpsilon == 1.0000001f);

} // namespace Lattix
