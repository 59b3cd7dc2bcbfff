#pragma once

#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// The car's smaller sounds.
struct VehicleEffectSounds {
    // A gear change: the selector's clunk, then the synchro engaging.
    static Signal GearShift(int _rate);
    // A reversing alarm: half a second of beep, half of silence; loops.
    static Signal ReverseBeeper(int _rate);
    // A two-tone horn siren, high then low a fourth apart; loops.
    static Signal Siren(int _rate);
    // Lamps breaking: the lens cracks, glass shards scatter and tinkle.
    static Signal LightsBreak(int _rate);
};

} // namespace BentfoldSounds
