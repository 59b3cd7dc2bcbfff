#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Vec3.h"

namespace Lattix {

// Contact point records, stored byte for byte in a contact's stream. a* are
// nodes of A's truss, b* of B's; s, t place the point on its edge or face; n is
// the unit normal from B towards A; d the separation after the margins
// (negative: penetration); f0, f1 the static and sliding friction of the pair;
// i the impulse the solver applies to A (B gets -i).
struct NNPoint {
    uint32_t a0, b0;
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};
struct NEPoint {
    uint32_t a0, b0, b1;
    float s;
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};
struct ENPoint {
    uint32_t a0, a1, b0;
    float s;
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};
struct EEPoint {
    uint32_t a0, a1, b0, b1;
    float s, t; // s on A's edge, t on B's
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};
struct NFPoint {
    uint32_t a0, b0, b1, b2;
    float s, t;
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};
struct FNPoint {
    uint32_t a0, a1, a2, b0;
    float s, t;
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};
struct NXPoint {
    uint32_t a0;
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};
struct EXPoint {
    uint32_t a0, a1;
    float s;
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};
struct FXPoint {
    uint32_t a0, a1, a2;
    float s, t;
    Platform::Vec3 n;
    float d, f0, f1;
    Platform::Vec3 i;
};

// Record kinds: truss against truss (0..5), against a static shape (6..8) and
// against a shape carried by a rigid body (9..11).
enum KvPointKind : int16_t {
    KvKindNN = 0,
    KvKindNE = 1,
    KvKindEN = 2,
    KvKindEE = 3,
    KvKindNF = 4,
    KvKindFN = 5,
    KvKindNX = 6,
    KvKindEX = 7,
    KvKindFX = 8,
    KvKindNXRigid = 9,
    KvKindEXRigid = 10,
    KvKindFXRigid = 11,
};

static_assert(sizeof(NNPoint) == 44 && offsetof(NNPoint, i) == 32);
static_assert(sizeof(NEPoint) == 52 && offsetof(NEPoint, n) == 16 && offsetof(NEPoint, i) == 40);
static_assert(sizeof(ENPoint) == 52 && offsetof(ENPoint, d) == 28);
static_assert(sizeof(EEPoint) == 60 && offsetof(EEPoint, n) == 24 && offsetof(EEPoint, i) == 48);
static_assert(sizeof(NFPoint) == 60 && offsetof(NFPoint, d) == 36);
static_assert(sizeof(FNPoint) == 60 && offsetof(FNPoint, f1) == 44);
static_assert(sizeof(NXPoint) == 40 && offsetof(NXPoint, n) == 4 && offsetof(NXPoint, i) == 28);
static_assert(sizeof(EXPoint) == 48 && offsetof(EXPoint, n) == 12 && offsetof(EXPoint, i) == 36);
static_assert(sizeof(FXPoint) == 56 && offsetof(FXPoint, n) == 20 && offsetof(FXPoint, i) == 44);

} // namespace Lattix
