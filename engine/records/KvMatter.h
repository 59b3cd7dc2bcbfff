#pragma once

#include <cstdint>

#include "engine/records/KvRecordLife.h"

namespace Lattix {

// A surface material. Reached by handle on every contact, never by pointer, so
// destroying one while shapes name it is harmless: they get the default.
struct KvMatter {
    uint32_t ID;
    float staticFriction;
    float slidingFriction;
    KvRecordLife life;

    static constexpr float DefaultFriction = 0.5f;

    static KvMatter Default() { return KvMatter{0xFFFFFFFFu, DefaultFriction, DefaultFriction, {}}; }
    void Init() {
        staticFriction = DefaultFriction;
        slidingFriction = DefaultFriction;
    }
    void Dispose() {}
    // A copy of the live matter `_id`, or the default.
    static KvMatter SafeGet(uint32_t _id);
    // Static friction is the geometric mean of the two; sliding the smaller of
    // that and the geometric mean of the sliding values.
    static void CombineFriction(uint32_t _a, uint32_t _b, float& _staticFriction, float& _slidingFriction);
};

} // namespace Lattix
