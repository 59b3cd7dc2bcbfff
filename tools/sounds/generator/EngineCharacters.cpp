#include "tools/sounds/generator/EngineCharacter.h"

namespace BentfoldSounds {

namespace {

// Four-stroke firing angles for a firing order, the cylinders evenly spaced.
std::vector<Cylinder> Even(int _count, const std::vector<int>& _banks, const std::vector<double>& _gains) {
    std::vector<Cylinder> cylinders;
    for (int i = 0; i < _count; ++i)
        cylinders.push_back({720.0 * double(i) / double(_count), _banks[std::size_t(i)], _gains[std::size_t(i)]});
    return cylinders;
}

EngineCharacter Petrol4() {
    // A small inline four: busy, buzzy, a light exhaust note. 2400 rpm recorded, 840 idle.
    EngineCharacter c;
    c.folder = "Petrol4";
    c.seed = 0x5045'5452'4F4C'3401ull;
    c.loopCycles = 30;
    c.cylinders = Even(4, {0, 0, 0, 0}, {1.0, 0.93, 1.06, 0.96});
    c.pulseMs = 0.8;
    c.exhaust[0] = {{170, 4, 0.5}, {520, 6, 0.8}, {1350, 5, 0.6}, {2900, 4, 0.3}};
    c.bodyGain = 0.2;
    c.bodyHertz = 220;
    c.mufflerHertz = 4000;
    c.noiseGain = 0.35;
    c.clatterGain = 0.08;
    c.clatter = {{5200, 10, 1.0}, {7300, 12, 0.6}};
    c.drive = 1.3;
    c.starterHertz = 190;
    c.crankRpm = 260;
    return c;
}

EngineCharacter V8() {
    // A cross-plane V8: each bank takes its pulses at uneven gaps, which gives the burble.
    // Firing order 1-8-4-3-6-5-7-2, odd cylinders on the left bank. 2000 rpm recorded, 700 idle.
    EngineCharacter c;
    c.folder = "V8";
    c.seed = 0x5638'4352'4F53'5302ull;
    c.loopCycles = 25;
    // The right bank's pipe is the longer and quieter one.
    c.cylinders = Even(8, {0, 1, 1, 0, 1, 0, 0, 1}, {1.0, 0.66, 0.73, 0.97, 0.71, 0.94, 1.05, 0.69});
    c.pulseMs = 1.1;
    c.strengthSpread = 0.08;
    c.timingSpread = 1.5;
    c.exhaust[0] = {{105, 3.5, 0.55}, {320, 5, 0.8}, {880, 5, 0.5}, {2100, 4, 0.2}};
    c.exhaust[1] = {{132, 4, 0.5}, {400, 5, 0.7}, {1080, 5, 0.4}, {2500, 4, 0.16}};
    c.bodyGain = 0.3;
    c.bodyHertz = 160;
    c.mufflerHertz = 2600;
    c.noiseGain = 0.3;
    c.noiseHertz = 1400;
    c.drive = 1.3;
    c.starterHertz = 150;
    c.crankRpm = 210;
    c.crankSeconds = 0.8;
    c.flare = 1.9;
    c.stopSeconds = 0.7;
    return c;
}

EngineCharacter DieselTruck() {
    // A turbocharged inline six diesel, 1-5-3-6-2-4: deep, smooth, with injection clatter and the
    // turbo's whistle. 1600 rpm recorded, 560 idle.
    EngineCharacter c;
    c.folder = "DieselTruck";
    c.seed = 0x4449'4553'454C'3603ull;
    c.loopCycles = 20;
    c.cylinders = Even(6, {0, 0, 0, 0, 0, 0}, {1.0, 0.96, 1.03, 0.98, 1.05, 0.95});
    c.pulseMs = 1.3;
    c.strengthSpread = 0.05;
    c.exhaust[0] = {{88, 3, 0.5}, {255, 5, 0.7}, {690, 4, 0.5}, {1500, 3, 0.25}};
    c.bodyGain = 0.3;
    c.bodyHertz = 150;
    c.mufflerHertz = 2200;
    c.noiseGain = 0.3;
    c.noiseHertz = 1200;
    c.clatterGain = 0.5;
    c.clatter = {{2300, 7, 1.0}, {3700, 9, 0.7}, {1500, 6, 0.4}};
    c.clatterDecayMs = 1.4;
    c.whistleGain = 0.025;
    c.whistleHertz = 3100;
    c.drive = 1.4;
    c.starterHertz = 120;
    c.crankRpm = 170;
    c.crankSeconds = 0.9;
    c.catchSeconds = 0.3;
    c.flare = 1.5;
    c.settleSeconds = 0.7;
    c.stopSeconds = 0.8;
    return c;
}

EngineCharacter DieselMachinery() {
    // An unsilenced three-cylinder diesel on site machinery: slow, rough, loud clatter and the
    // whine of its hydraulic pump. 1600 rpm recorded, 560 idle.
    EngineCharacter c;
    c.folder = "DieselMachinery";
    c.seed = 0x4D41'4348'494E'3304ull;
    c.loopCycles = 20;
    c.cylinders = Even(3, {0, 0, 0}, {1.0, 0.88, 1.1});
    c.pulseMs = 1.4;
    c.strengthSpread = 0.15;
    c.timingSpread = 2.5;
    c.exhaust[0] = {{140, 3, 0.6}, {420, 4, 0.8}, {1100, 4, 0.55}, {2400, 3, 0.25}};
    c.bodyGain = 0.35;
    c.bodyHertz = 120;
    c.mufflerHertz = 3200;
    c.noiseGain = 0.35;
    c.noiseHertz = 1500;
    c.clatterGain = 0.7;
    c.clatter = {{1900, 6, 1.0}, {3100, 8, 0.8}, {4600, 9, 0.4}};
    c.clatterDecayMs = 1.8;
    c.whineGain = 0.03;
    c.whineOrder = 9;
    c.drive = 1.8;
    c.starterHertz = 110;
    c.crankRpm = 180;
    c.crankSeconds = 1.0;
    c.catchSeconds = 0.3;
    c.flare = 1.4;
    c.settleSeconds = 0.6;
    c.stopSeconds = 0.7;
    return c;
}

} // namespace

std::vector<EngineCharacter> EngineCharacters::All() { return {Petrol4(), V8(), DieselTruck(), DieselMachinery()}; }

} // namespace BentfoldSounds
