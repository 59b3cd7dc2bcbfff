// bentfold-sounds: writes every sound the game ships into a content folder and prints, per file,
// what an ear would check: level, headroom, the loop seam and a coarse spectrum.
#include <cstdio>
#include <string>

#include "tools/sounds/generator/SoundCatalog.h"
#include "tools/sounds/generator/SoundMeasure.h"

using namespace BentfoldSounds;

int main(int _argc, char** _argv) {
    if (_argc != 2 || std::string(_argv[1]).starts_with("-")) {
        std::fprintf(stderr, "usage: bentfold-sounds <content folder>\n"
                             "  writes resources/Audio/... into the folder (the repository's content/)\n");
        return 2;
    }
    const std::string folder = _argv[1];
    std::printf("bands: share of the energy in dB, octaves at");
    for (double centre : SoundMeasure::BandCentres) std::printf(" %g", centre);
    std::printf(" Hz\n");
    std::size_t bytes = 0;
    const bool written =
        SoundCatalog::Write(folder, [&bytes](const SoundSpec& _sound, const std::vector<std::int16_t>& _pcm) {
            bytes += 44 + 2 * _pcm.size();
            std::printf("%-36s %5d Hz %6.2f s  %s\n", _sound.file().c_str(), _sound.rate,
                        double(_pcm.size()) / double(_sound.rate),
                        SoundMeasure::Of(_pcm, _sound.rate).Describe(_sound.loop).c_str());
            std::fflush(stdout);
        });
    std::printf("%zu bytes in all\n", bytes);
    if (!written) {
        std::fprintf(stderr, "bentfold-sounds: some files could not be written into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
