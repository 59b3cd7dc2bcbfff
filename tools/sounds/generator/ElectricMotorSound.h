#pragma once

#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// An electric drive: the motor's whine and its harmonics, the reduction gear's whine at a
// ratio of its own, the inverter's switching tone and a little air; contactors clunk at key on
// and off.
struct ElectricMotorSound {
    static constexpr const char* Folder = "Electric";

    // The whine at the recorded speed, seamless.
    static Signal Loop(int _rate);
    // Contactor, then the whine rising to the idle pitch.
    static Signal Start(int _rate);
    // The whine running down, then the contactor letting go.
    static Signal Stop(int _rate);
};

} // namespace BentfoldSounds
