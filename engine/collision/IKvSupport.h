#pragma once

#include <concepts>
#include <cstdint>

#include "platform/base/Vec3.h"

namespace Lattix {

// A support mapping: a finite vertex set addressed by index. `Support(dir)` names a vertex
// with the greatest dot product with `dir` (KvNone when there is none), `Vertex(i)` reads
// vertex `i` unchecked. The closest-feature queries are templates over it, so no virtual
// call sits in their loops.
template <class T>
concept IKvSupport = requires(const T& _support, const Platform::Vec3& _dir, uint32_t _index) {
    { _support.Support(_dir) } -> std::same_as<uint32_t>;
    { _support.Vertex(_index) } -> std::convertible_to<Platform::Vec3>;
};

} // namespace Lattix
