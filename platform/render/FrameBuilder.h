#pragma once

#include "platform/render/RenderFrame.h"

namespace Platform {

// Gathers the frame from the live cameras, renderers, lights, terrains and
// volumes and from the pipeline and scene settings: culls by camera and layer,
// splits opaque from transparent and sorts them, picks the sun and the nearest
// point and spot lights, lays out particles and shapes ribbons towards the main
// camera. No GL: the null renderer and the GL renderer draw the same frames.
class FrameBuilder {
public:
    // For an output of Screen's size; debug lines are taken into it and cleared.
    static RenderFrame Build();
};

} // namespace Platform
