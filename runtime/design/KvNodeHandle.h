#pragma once

#include <memory>

#include "platform/base/Vec3.h"
#include "runtime/design/KvTrussHandle.h"

// A node: its mass and its rest position in the body's own frame.
class KvNodeHandle final : public KvTrussHandle {
public:
    // A node with the defaults: index -1, mass 1, position zero.
    static std::unique_ptr<KvNodeHandle> CreateInstance() { return std::make_unique<KvNodeHandle>(); }

    // "N(index)".
    std::string Name() const override;

    // Kilograms.
    float mass = 1.0f;
    // Metres, in the body's own frame.
    Platform::Vec3 position{0.0f, 0.0f, 0.0f};
};
