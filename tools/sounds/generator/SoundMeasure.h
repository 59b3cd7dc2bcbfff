#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace BentfoldSounds {

// What a listener would check, in numbers: level, headroom, the loop seam and a coarse spectrum.
struct SoundMeasure {
    // Octave bands centred on 63 Hz .. 8 kHz.
    static constexpr std::array<double, 8> BandCentres = {63, 125, 250, 500, 1000, 2000, 4000, 8000};

    double rms = 0.0;  // of full scale
    double peak = 0.0; // of full scale
    // Sample steps: the largest and the root mean square over the file.
    double maxStep = 0.0;
    double rmsStep = 0.0;
    // The step from the last sample back to the first, and the bend there (second difference
    // across the seam, the larger of its two sides), with the bend's root mean square elsewhere.
    double seamStep = 0.0;
    double seamBend = 0.0;
    double rmsBend = 0.0;
    // Share of the energy in each band, in dB (0 = all of it).
    std::array<double, 8> bands{};

    static SoundMeasure Of(const std::vector<std::int16_t>& _pcm, int _rate);
    // One line: "rms -18.2 dB  peak -1.0 dB  seam 12/40  bands ...".
    std::string Describe(bool _loop) const;
};

} // namespace BentfoldSounds
