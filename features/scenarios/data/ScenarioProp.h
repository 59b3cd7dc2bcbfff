#pragma once

#include <string>

#include "platform/base/Vec3.h"
#include "platform/json/JsonValueTypes.h"

namespace Bentfold::Scenarios {

// A prop of the game content's prop catalog placed at a stage's start.
struct ScenarioProp {
    // The prop's id in the prop catalog.
    std::string propId;
    // World position, metres.
    Platform::Vec3 position{0.0f, 0.0f, 0.0f};
    // Heading, degrees about the vertical.
    float yaw = 0.0f;
};

BENTFOLD_JSON_RECORD(ScenarioProp, propId, position, yaw)

} // namespace Bentfold::Scenarios
