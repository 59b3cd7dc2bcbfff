#pragma once

#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Ptr.h"

namespace Bentfold::Vehicles {

// One window renderer of a car: the material slots that form the window, and
// what they show once cracked (the first medium hit) and shattered (the first
// strong hit).
struct GlassPanel {
    Platform::Ptr<Platform::Renderer> renderer;
    std::vector<int> materialIndices;
    std::shared_ptr<Platform::Material> cracked;
    std::shared_ptr<Platform::Material> shattered;
};

} // namespace Bentfold::Vehicles
