#pragma once

#include <cstdint>
#include <memory>

#include "runtime/design/KvTrussHandle.h"

// A triangular face of three nodes with its surface matter and skin envelope.
class KvFaceHandle final : public KvTrussHandle {
public:
    // A face with the defaults: nodes -1, matter 0, envelope 0.1, collision and skinning on.
    static std::unique_ptr<KvFaceHandle> CreateInstance() { return std::make_unique<KvFaceHandle>(); }

    // "F(node0,node1,node2)".
    std::string Name() const override;

    int32_t node0 = -1;
    int32_t node1 = -1;
    int32_t node2 = -1;
    // Index into the matter list of the body that uses the truss.
    int32_t matter = 0;
    // Skin envelope, metres; 0: the face is no skin bone.
    float envelope = 0.1f;
    bool collision = true;
    bool skinning = true;
};
