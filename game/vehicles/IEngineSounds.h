#pragma once

#include <memory>

namespace Platform {
class AudioClip;
}

namespace Bentfold::Vehicles {

// What plays a car's engine: it takes the loop, start and stop clips of the engine a
// tuning choice picked, and keeps its own clip for each one that is none.
class IEngineSounds {
public:
    virtual ~IEngineSounds() = default;
    virtual void SetEngineClips(std::shared_ptr<Platform::AudioClip> _loop, std::shared_ptr<Platform::AudioClip> _start,
                                std::shared_ptr<Platform::AudioClip> _stop) = 0;
};

} // namespace Bentfold::Vehicles
