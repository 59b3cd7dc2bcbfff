/*
 * Steps a 64-bit state by a fixed odd constant and scrambles it into reproducible numbers; the
 * floating-point helpers each use up one step, so the order of calls decides which value a caller
 * gets.
 */
#pragma once

#include <cstdint>

namespace BentfoldSounds {

// SplitMix64: the same sequence from the same seed everywhere.
class Random {
public:
    explicit Random(std::uint64_t _seed) : m_state(_seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // The state keeps the plain sum, not this scrambled value.
        return z ^ (z >> 31);
    }
    // [0, 1).
    double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // [-1, 1).
    double Signed() { return 2.0 * Uniform() - 1.0; }
    // [_low, _high).
    double Range(double _low, double _high) { return _low + (_high - _low) * Uniform(); }

private:
    std::uint64_t m_state;
};

} // namespace BentfoldSounds
