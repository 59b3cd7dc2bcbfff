/*
 * Looks up surface materials by handle and mixes two of them into one friction pair, working on
 * copies.
 */
#include "engine/records/KvMatter.h"

#include <cmath>

#include "engine/containers/KvGlobals.h"

namespace Lattix {

KvMatter KvMatter::SafeGet(uint32_t _id) {
    KvGlobals* globals = KvGlobals::Get();
    if (!globals->matters.Exists(_id)) return Default();
    return *globals->matters.Get(_id).P;
}

void KvMatter::CombineFriction(uint32_t _a, uint32_t _b, float& _staticFriction, float& _slidingFriction) {
    const KvMatter a = SafeGet(_a);
    const KvMatter b = SafeGet(_b);
    const float staticValue = std::sqrt(a.staticFriction * b.staticFriction);
    const float slidingValue = std::sqrt(a.slidingFriction * b.slidingFriction);
    _staticFriction = staticValue;
    // Static values 0.25 and 1 give 0.5; sliding values 0.81 and 1 give 0.9, which is cut to 0.5.
    _slidingFriction = slidingValue < staticValue ? slidingValue : staticValue;
}

} // namespace Lattix
