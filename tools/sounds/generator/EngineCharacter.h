#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sounds/generator/Resonance.h"

namespace BentfoldSounds {

// One cylinder: where in the four-stroke cycle (0..720 crank degrees) it fires, into which
// exhaust bank, and how strongly compared with the others.
struct Cylinder {
    double angle;
    int bank;
    double gain;
};

// What makes one combustion engine sound like itself.
struct EngineCharacter {
    std::string folder; // under "Audio/Engines"
    std::uint64_t seed = 1;
    // The loop holds this many whole four-stroke cycles in loopSeconds, which sets the rpm it is
    // recorded at: cycles x 120 / loopSeconds.
    int loopCycles = 30;
    double loopSeconds = 1.5;
    std::vector<Cylinder> cylinders;

    double pulseMs = 0.9;              // how long one exhaust pulse takes to fall away
    double strengthSpread = 0.06;      // random spread of each firing's strength
    double timingSpread = 1.0;         // random spread of each firing's crank angle, degrees
    std::vector<Resonance> exhaust[2]; // the pipe resonances of each bank
    double bodyGain = 0.6;             // the low thump of the pulses themselves
    double bodyHertz = 200.0;
    double mufflerHertz = 3500.0;
    double noiseGain = 0.2; // combustion and gas rush, in bursts after each firing
    double noiseFloor = 0.05;
    double noiseHertz = 1800.0;
    double noiseQ = 0.8;
    double noiseDecayMs = 4.0;
    double clatterGain = 0.0; // injection knock and valve train, ringing in the block
    std::vector<Resonance> clatter;
    double clatterDecayMs = 1.2;
    double whistleGain = 0.0; // a turbocharger, at the recorded rpm
    double whistleHertz = 3000.0;
    double whineGain = 0.0; // a driven pump or gear train, an order of the crank speed
    double whineOrder = 9.0;
    double drive = 1.5; // saturation of the whole

    // Engine start: the starter motor whines at starterHertz while it cranks at crankRpm, the
    // engine catches and flares to flare x idle, then settles to idle.
    double starterHertz = 180.0;
    double crankRpm = 250.0;
    double crankSeconds = 0.7;
    double catchSeconds = 0.25;
    double flare = 1.8;
    double settleSeconds = 0.55;
    // Engine stop: from idle to standstill.
    double stopSeconds = 0.6;

    double recordedRpm() const { return double(loopCycles) * 120.0 / loopSeconds; }
};

// The combustion engines the cars choose from; the electric motor has a sound of its own.
struct EngineCharacters {
    static std::vector<EngineCharacter> All();
};

} // namespace BentfoldSounds
