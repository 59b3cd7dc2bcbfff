#pragma once

#include <cstdint>
#include <string>

#include "platform/base/Vec3.h"
#include "platform/json/JsonValueTypes.h"

namespace Bentfold::Scenarios {

// A hazard emitter of a stage: props that appear on a timer, are launched and
// spun once, may be kept at speed, and go when too old or too low.
struct ScenarioHazard {
    // The prop's id in the prop catalog.
    std::string propId;
    // Emitter centre, world metres.
    Platform::Vec3 position{0.0f, 0.0f, 0.0f};
    // Spawn rotation, degrees.
    Platform::Vec3 euler{0.0f, 0.0f, 0.0f};
    // A uniform random offset within plus or minus this per axis; 0 or less = none.
    Platform::Vec3 spread{0.0f, 0.0f, 0.0f};
    // Seconds between spawns; at least 0.2 is used.
    float interval = 0.0f;
    // Seconds before the first spawn.
    float firstDelay = 0.0f;
    // Seconds a spawned hazard lives.
    float lifetime = 0.0f;
    // Most alive at once; 0 or less = no cap.
    int32_t maxAlive = 0;
    // Velocity given at spawn (m/s), also the direction the speed is kept along.
    Platform::Vec3 launch{0.0f, 0.0f, 0.0f};
    // Angular velocity given at spawn, rad/s.
    Platform::Vec3 spin{0.0f, 0.0f, 0.0f};
    // Speed kept up along launch while it flies, m/s; 0 = none.
    float keepSpeed = 0.0f;
    // Height below which it is removed, metres.
    float killBelow = 0.0f;
};

BENTFOLD_JSON_RECORD(ScenarioHazard, propId, position, euler, spread, interval, firstDelay, lifetime, maxAlive, launch,
                     spin, keepSpeed, killBelow)

} // namespace Bentfold::Scenarios
