#pragma once

#include <memory>
#include <string>

#include "platform/render/Bloom.h"

namespace Platform {

// The post-processing overrides a Volume applies. Bloom is the only one.
class VolumeProfile {
public:
    std::string name;
    // None until added; shared, so that its owner can keep changing it.
    std::shared_ptr<Bloom> bloom;

    // The bloom override, added when missing.
    Bloom& AddBloom() {
        if (!bloom) bloom = std::make_shared<Bloom>();
        return *bloom;
    }
};

} // namespace Platform
