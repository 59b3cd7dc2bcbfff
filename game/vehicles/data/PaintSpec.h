#pragma once

#include <memory>

#include "platform/base/Color.h"
#include "platform/render/Material.h"

namespace Bentfold::Vehicles {

// One applied paint.
struct PaintSpec {
    // Null: the car's own default finish.
    std::shared_ptr<Platform::Material> finish;
    Platform::Color primary = Platform::Color::White();
    Platform::Color secondary = Platform::Color::White();
};

} // namespace Bentfold::Vehicles
