#pragma once

#include <cstdint>
#include <memory>

#include "runtime/design/KvTrussHandle.h"

// A link between two nodes with its spring, damping and plasticity parameters.
// Its rest length is not kept here: the designer measures it from the nodes.
class KvLinkHandle final : public KvTrussHandle {
public:
    // Which way the link resists (bits 0-1 of the asset's linkFlags); no
    // run-time part reads it.
    enum class Resist : int32_t { None = 0, Compression = 1, Stretching = 2, Any = 3 };

    // A link with the defaults: nodes -1, stiffness 1000000, damping 1000,
    // elastic 10, breaking 100, stretching 1, resist Any.
    static std::unique_ptr<KvLinkHandle> CreateInstance() { return std::make_unique<KvLinkHandle>(); }

    // "L(node0,node1)".
    std::string Name() const override;

    int32_t node0 = -1;
    int32_t node1 = -1;
    // Force per metre.
    float stiffness = 1000000.0f;
    // Force per metre per second.
    float damping = 1000.0f;
    // Elastic range, metres.
    float elastic = 10.0f;
    float breaking = 100.0f;
    // Cap of the plastic lengthening as a fraction of the rest length.
    float stretching = 1.0f;
    Resist resist = Resist::Any;
};
