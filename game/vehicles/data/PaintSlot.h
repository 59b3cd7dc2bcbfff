#pragma once

#include <vector>

#include "platform/scene/Ptr.h"

namespace Platform {
class Renderer;
}

namespace Bentfold::Vehicles {

// Which material slots of one renderer take the primary and the secondary paint.
struct PaintSlot {
    Platform::Ptr<Platform::Renderer> renderer;
    std::vector<int> primary;
    std::vector<int> secondary;
    // These slots take the two-sided variants.
    bool doubleSided = false;
};

} // namespace Bentfold::Vehicles
