#include "game/core/services/GraphicsTweaks.h"

#include <algorithm>
#include <vector>

#include "game/core/services/EngineSettings.h"

namespace Bentfold {

std::map<uint64_t, IGraphicsSettings::Pipeline> GraphicsTweaks::s_original;
bool GraphicsTweaks::s_hooked = false;
bool GraphicsTweaks::s_grass = true;
bool GraphicsTweaks::s_grassHooked = false;
std::map<uint64_t, float> GraphicsTweaks::s_grassDistance;
uint64_t GraphicsTweaks::s_bloomVolume = 0;

void GraphicsTweaks::Apply(bool _shadows, float _renderScale, bool _bloom) {
    IGraphicsSettings& graphics = EngineSettings::graphics();
    const uint64_t pipeline = graphics.activePipeline();
    if (pipeline == 0) return;
    const IGraphicsSettings::Pipeline& original =
        s_original.try_emplace(pipeline, graphics.GetPipeline(pipeline)).first->second;
    if (!s_hooked) {
        s_hooked = true;
        graphics.quitting().Add([] { Restore(); });
    }
    IGraphicsSettings::Pipeline values;
    values.shadowDistance = _shadows ? original.shadowDistance : 0.0f;
    values.renderScale = std::clamp(_renderScale, MinRenderScale, MaxRenderScale);
    values.hdr = _bloom || original.hdr;
    graphics.SetPipeline(pipeline, values);
    SetBloom(_bloom);
}

void GraphicsTweaks::SetBloom(bool _on) {
    IGraphicsSettings& graphics = EngineSettings::graphics();
    if (s_bloomVolume == 0) s_bloomVolume = graphics.CreateBloomVolume("GameBloom", 1000);
    graphics.SetBloom(s_bloomVolume, IGraphicsSettings::Bloom{true, _on ? 0.9f : 0.0f, 1.1f, 0.65f});
}

void GraphicsTweaks::SetGrass(bool _on) {
    if (!s_grassHooked) {
        s_grassHooked = true;
        EngineSettings::graphics().sceneLoaded().Add([] { ApplyGrass(); });
    }
    s_grass = _on;
    ApplyGrass();
}

void GraphicsTweaks::ApplyGrass() {
    IGraphicsSettings& graphics = EngineSettings::graphics();
    for (uint64_t terrain : graphics.activeTerrains()) {
        const float own = s_grassDistance.try_emplace(terrain, graphics.TerrainDetailDistance(terrain)).first->second;
        graphics.SetTerrainDetailDistance(terrain, s_grass ? own : 0.0f);
    }
    std::erase_if(s_grassDistance, [&](const auto& _entry) { return !graphics.TerrainExists(_entry.first); });
}

void GraphicsTweaks::Restore() {
    IGraphicsSettings& graphics = EngineSettings::graphics();
    for (const auto& [pipeline, original] : s_original) {
        if (graphics.PipelineExists(pipeline)) graphics.SetPipeline(pipeline, original);
    }
    s_original.clear();
}

} // namespace Bentfold
