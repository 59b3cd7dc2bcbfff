#pragma once

#include <optional>

namespace Bentfold::Gameplay {

// The touch controls as the HUD sets them and PlayerDriver reads them each frame.
class DriverInput {
public:
    bool gas = false;
    bool brake = false;
    bool left = false;
    bool right = false;
    bool handbrake = false;
    // The on-screen steering wheel, -1..1; present while that wheel is shown.
    std::optional<float> wheel;
    // The bucket lever of machinery, -1..1.
    float bucket = 0.0f;

    void Clear() { *this = DriverInput{}; }
};

} // namespace Bentfold::Gameplay
