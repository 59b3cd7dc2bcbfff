#pragma once

#include <memory>

#include "platform/render/RenderPipelineAsset.h"

namespace Platform {

// The project-wide render pipeline settings.
class GraphicsSettings {
public:
    // Used when the current quality level has none of its own; may be null.
    static std::shared_ptr<RenderPipelineAsset> defaultRenderPipeline;
    // The current quality level's settings, else the default; null when neither
    // exists (the renderer then uses RenderPipelineAsset's own defaults).
    static std::shared_ptr<RenderPipelineAsset> currentRenderPipeline();
};

} // namespace Platform
