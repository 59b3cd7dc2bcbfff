#pragma once

#include <bit>
#include <cstdint>

// Floats are compared here as bit patterns: -0, NaN payloads and one unit in the last
// place all count.
inline std::uint32_t Bits(float _x) { return std::bit_cast<std::uint32_t>(_x); }
inline float FromBits(std::uint32_t _u) { return std::bit_cast<float>(_u); }
