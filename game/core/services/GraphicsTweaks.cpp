/*
 * Writes the shadow, render scale, HDR, bloom and grass choices to the current renderer,
 * remembering what it finds before changing it. The public calls fetch the renderer through
 * Graphics(), which first forgets all ids, values and hooks belonging to an earlier one. Grass is
 * applied again after each scene load once SetGrass has run, and the pipelines' first-seen values
 * go back on quitting.
 */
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
unsigned GraphicsTweaks::s_generation = 0;

IGraphicsSettings& GraphicsTweaks::Graphics() {
    // Ids mean something only to the renderer that gave them, so a new generation must clear them
    // before use. The s_grass choice is kept, as it is the player's and not the renderer's.
    if (s_generation != EngineSettings::generation()) {
        s_generation = EngineSettings::generation();
        s_original.clear();
        s_hooked = false;
        s_grassHooked = false;
        s_grassDistance.clear();
        s_bloomVolume = 0;
    }
    return EngineSettings::graphics();
}

void GraphicsTweaks::Apply(bool _shadows, float _renderScale, bool _bloom) {
    IGraphicsSettings& graphics = Graphics();
    const uint64_t pipeline = graphics.activePipeline();
    if (pipeline == 0) return;
    // try_emplace stores only the first reading of a pipeline. Later calls would read back values
    // already changed here, and shadows once off could not return to their own distance.
    const IGraphicsSettings::Pipeline& original =
        s_original.try_emplace(pipeline, graphics.GetPipeline(pipeline)).first->second;
    if (!s_hooked) {
        s_hooked = true;
        // The handler carries the generation it was added under, so one left on an earlier
        // renderer does nothing after the tweaks have moved to another.
        graphics.quitting().Add([generation = s_generation] {
            if (generation == s_generation) Restore();
        });
    }
    IGraphicsSettings::Pipeline values;
    values.shadowDistance = _shadows ? original.shadowDistance : 0.0f;
    values.renderScale = std::clamp(_renderScale, MinRenderScale, MaxRenderScale);
    // Bloom forces HDR on; without bloom the pipeline goes back to its own HDR value, not simply
    // to off.
    values.hdr = _bloom || original.hdr;
    graphics.SetPipeline(pipeline, values);
    SetBloom(_bloom);
}

void GraphicsTweaks::SetBloom(bool _on) {
    IGraphicsSettings& graphics = Graphics();
    // One volume is made on first use and then reused; 0 means none yet.
    if (s_bloomVolume == 0) s_bloomVolume = graphics.CreateBloomVolume("GameBloom", 1000);
    graphics.SetBloom(s_bloomVolume, IGraphicsSettings::Bloom{true, _on ? 0.9f : 0.0f, 1.1f, 0.65f});
}

void GraphicsTweaks::SetGrass(bool _on) {
    IGraphicsSettings& graphics = Graphics();
    if (!s_grassHooked) {
        s_grassHooked = true;
        graphics.sceneLoaded().Add([generation = s_generation] {
            if (generation == s_generation) ApplyGrass();
        });
    }
    s_grass = _on;
    ApplyGrass();
}

void GraphicsTweaks::ApplyGrass() {
    IGraphicsSettings& graphics = Graphics();
    for (uint64_t terrain : graphics.activeTerrains()) {
        // With a terrain first seen at 80, grass off writes 0 and grass on writes 80 again,
        // because the stored 80 is not replaced by the 0 read back later.
        const float own = s_grassDistance.try_emplace(terrain, graphics.TerrainDetailDistance(terrain)).first->second;
        graphics.SetTerrainDetailDistance(terrain, s_grass ? own : 0.0f);
    }
    // Terrains come and go with scenes, so entries are dropped once the terrain no longer exists;
    // one merely inactive keeps its distance.
    std::erase_if(s_grassDistance, [&](const auto& _entry) { return !graphics.TerrainExists(_entry.first); });
}

void GraphicsTweaks::Restore() {
    IGraphicsSettings& graphics = Graphics();
    for (const auto& [pipeline, original] : s_original) {
        if (graphics.PipelineExists(pipeline)) graphics.SetPipeline(pipeline, original);
    }
    s_original.clear();
}

} // namespace Bentfold
