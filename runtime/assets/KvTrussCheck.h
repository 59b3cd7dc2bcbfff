#pragma once

#include <cstdint>
#include <string>

#include "runtime/assets/KvTruss.h"

// What a truss must satisfy before it reaches the engine. Truss files come from
// mods, so nothing in them is trusted: the upload reads whole arrays by the
// node, link and face counts, divides by every mass, and the engine's
// reference-node search costs nodes^3 / 6 steps on the main thread.
class KvTrussCheck {
public:
    // The most nodes a truss may have: the reference search then takes about
    // 65 ms on a desktop core (512 nodes; 1024 take half a second).
    static constexpr int32_t MaxNodes = 512;

    // What is wrong with the truss, as one sentence for the log; empty when it
    // may be uploaded. Per-node, per-link and per-face arrays hold one entry per
    // element (linkStretching, faceMatter and the designer's linkBreaking,
    // linkFlags and faceFlags may also be empty); indices of links, faces and
    // sets lie in range; masses are finite and above 0; every float is finite;
    // face matters are not negative.
    static std::string Problem(const KvTruss& _truss);
};
