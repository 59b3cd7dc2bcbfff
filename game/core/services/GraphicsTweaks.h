#pragma once

#include <cstdint>
#include <map>

#include "game/core/services/IGraphicsSettings.h"

namespace Bentfold {

// The render-pipeline part of the settings: shadows, render scale, HDR and
// bloom, and grass on the terrains. Each pipeline asset's own values, as first
// seen, are put back when the app quits; each terrain's grass distance as
// first seen is what grass on brings back.
class GraphicsTweaks {
public:
    static constexpr float MinRenderScale = 0.5f;
    static constexpr float MaxRenderScale = 1.0f;

    static void Apply(bool _shadows, float _renderScale, bool _bloom);
    static void SetBloom(bool _on);
    static void SetGrass(bool _on);

private:
    // The renderer's settings; a different renderer from the last one starts
    // the remembered values and hooks over.
    static IGraphicsSettings& Graphics();
    static void ApplyGrass();
    static void Restore();

    static std::map<uint64_t, IGraphicsSettings::Pipeline> s_original;
    static bool s_hooked;
    static bool s_grass;
    static bool s_grassHooked;
    static std::map<uint64_t, float> s_grassDistance;
    static uint64_t s_bloomVolume;
    static unsigned s_generation;
};

} // namespace Bentfold
