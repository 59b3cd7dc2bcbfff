#pragma once

#include <memory>
#include <string>

namespace Platform {
class AudioClip;
}

namespace Bentfold::Vehicles {

// One engine a car can be tuned with.
struct EngineOption {
    std::string displayName;
    // Becomes the drivetrain's enginePower.
    float power = 0.0f;
    // The engine loop, start and stop sounds; none keeps the car's own.
    std::shared_ptr<Platform::AudioClip> loop;
    std::shared_ptr<Platform::AudioClip> start;
    std::shared_ptr<Platform::AudioClip> stop;
};

} // namespace Bentfold::Vehicles
