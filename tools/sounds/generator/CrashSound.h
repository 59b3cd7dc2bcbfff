#pragma once

#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// A car striking something: the low thump of the body, the crunch of folding sheet metal, panels
// ringing and, for harder hits, bits of debris falling afterwards.
struct CrashSound {
    enum class Strength { Weak, Medium, Strong };

    static Signal Make(Strength _strength, int _rate);
};

} // namespace BentfoldSounds
