#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/sounds/generator/Signal.h"

namespace BentfoldSounds {

// One sound the game ships: its built-in resource path ("Audio/TurnSignal" is the file
// resources/Audio/TurnSignal.wav of the content folder), rate, whether it loops, and how it is made.
struct SoundSpec {
    std::string path;
    int rate;
    bool loop;
    std::function<Signal(int)> make;

    // Inside the content folder.
    std::string file() const { return "resources/" + path + ".wav"; }
    std::vector<std::int16_t> Render() const;
};

struct SoundCatalog {
    // Every sound, in the order they are written.
    static std::vector<SoundSpec> All();
    // Writes every sound under _contentFolder, telling _progress each file as it goes; false when
    // a file could not be written (the rest are still written).
    static bool Write(const std::string& _contentFolder,
                      const std::function<void(const SoundSpec&, const std::vector<std::int16_t>&)>& _progress);
};

} // namespace BentfoldSounds
