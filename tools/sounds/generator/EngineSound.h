#pragma once

#include "tools/sounds/generator/EngineCharacter.h"
#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// A combustion engine: exhaust pulses at each firing through the pipe resonances, gas noise in
// bursts after them, the block's clatter and the tones of driven parts.
class EngineSound {
public:
    // The game plays the loop at this pitch while the car idles at rest (its lowest pitch), so
    // start and stop end and begin at this fraction of the recorded rpm.
    static constexpr double IdlePitch = 0.35;

    explicit EngineSound(EngineCharacter _character) : m_character(std::move(_character)) {}

    // Whole cycles at the recorded rpm, seamless.
    Signal Loop(int _rate) const;
    // Key on: solenoid, starter cranking, catch, flare, settling to idle; fades out at its end.
    Signal Start(int _rate) const;
    // Key off: fuel cut at idle, the crank slowing to a standstill, the engine rocking back.
    Signal Stop(int _rate) const;

private:
    struct Firing {
        double position; // samples
        double strength;
        int bank;
    };
    struct Run {
        std::vector<Firing> firings;
        Signal rpm; // per sample
        bool loop = false;
    };
    // rpm and combustion (0 cranking or coasting .. 1 firing) over time.
    struct Course {
        double seconds;
        double (*rpm)(const EngineCharacter&, double);
        double (*combustion)(const EngineCharacter&, double);
    };

    Run LoopRun(int _rate, Random& _random) const;
    Run CourseRun(const Course& _course, int _rate, Random& _random) const;
    // The engine's sound for a run, scaled by _level before the saturation.
    Signal Render(const Run& _run, int _rate, double _level, Random& _random) const;
    // The scale that brings the loop's raw peak to 1, so every clip of the engine saturates alike.
    double Level(int _rate) const;

    EngineCharacter m_character;
};

} // namespace BentfoldSounds
