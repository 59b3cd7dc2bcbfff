#pragma once

namespace Platform {

// The render pipeline's settings for one quality level: what the graphics
// settings change (shadow distance, render scale, HDR). Shared by identity
// through std::shared_ptr, so a settings service can remember each one's first values.
class RenderPipelineAsset {
public:
    // Metres from the camera within which the sun casts shadows; 0 turns shadows off.
    float shadowDistance = 50.0f;
    // Side of the shadow map in texels.
    int shadowResolution = 2048;
    // The scene is drawn at this fraction of the window's size (held within 0.1..2)
    // and stretched to fill it.
    float renderScale = 1.0f;
    // Colours above 1 survive until post-processing, which bloom needs.
    bool supportsHDR = true;
};

} // namespace Platform
