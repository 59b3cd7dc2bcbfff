#pragma once

// Internal to the physics bridge: the 32-layer collision matrix behind
// Physics::IgnoreLayerCollision, read without checks on the step's hot path.

#include <array>
#include <cstdint>

namespace Platform {

class LayerMatrix {
public:
    // Both layers in 0..31.
    static bool Collide(int _a, int _b) { return ((s_ignored[_a] >> _b) & 1u) == 0; }
    static void SetIgnored(int _a, int _b, bool _ignored) {
        Set(_a, _b, _ignored);
        Set(_b, _a, _ignored);
    }

private:
    static void Set(int _row, int _column, bool _ignored) {
        std::uint32_t bit = 1u << _column;
        s_ignored[_row] = _ignored ? (s_ignored[_row] | bit) : (s_ignored[_row] & ~bit);
    }

    static inline std::array<std::uint32_t, 32> s_ignored{}; // bit b of row a: pair (a, b) ignored
};

} // namespace Platform
