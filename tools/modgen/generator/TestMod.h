#pragma once

#include <string>
#include <vector>

#include "tools/cargen/generator/CarGenerator.h"
#include "tools/cargen/generator/GeneratedFile.h"

// A generated car as a complete mod: "config.xml", the body and wheel trusses
// in "Lattix", OBJ models with their materials and the window damage
// textures in "Models", engine and siren sounds in "Sounds" and a
// "preview.png". Two wheel sets (the second a rougher tyre) and two engines
// (the second without sounds of its own, so it takes the game's).
class TestMod {
public:
    // The mod's folder name: the car's id and configuration.
    static std::string FolderName(const GeneratedCar& _car);
    // The files, with paths relative to the mod's folder; the sounds are read
    // from the content folder's built-in sounds. None, with `_error` set, when
    // one cannot be read.
    static std::vector<GeneratedFile> Files(const GeneratedCar& _car, const std::string& _content, std::string& _error);
    static std::string ConfigXml(const GeneratedCar& _car);
};
