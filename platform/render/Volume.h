#pragma once

#include <memory>
#include <vector>

#include "platform/render/VolumeProfile.h"
#include "platform/scene/Component.h"

namespace Platform {

// A global post-processing volume: while enabled, its profile's overrides apply
// to every camera. Of several volumes with an active bloom, the one of highest
// priority wins (the first enabled among equals).
class Volume final : public Component {
public:
    float priority = 0.0f;
    std::shared_ptr<VolumeProfile> profile;

    // Enabled volumes on active objects, in order of enabling.
    static const std::vector<Volume*>& all();
    // The bloom that applies now, or null.
    static const Bloom* ActiveBloom();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Platform
