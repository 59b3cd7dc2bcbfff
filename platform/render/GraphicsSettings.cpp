/*
 * Picks the render pipeline settings in force: the current quality level is asked on each call,
 * and its pipeline wins over the project-wide default.
 */
#include "platform/render/GraphicsSettings.h"

#include "platform/render/QualitySettings.h"

namespace Platform {

std::shared_ptr<RenderPipelineAsset> GraphicsSettings::defaultRenderPipeline;

std::shared_ptr<RenderPipelineAsset> GraphicsSettings::currentRenderPipeline() {
    std::shared_ptr<RenderPipelineAsset> level = QualitySettings::renderPipeline();
    return level ? level : defaultRenderPipeline;
}

} // namespace Platform
