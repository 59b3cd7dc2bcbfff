#pragma once

#include <string>
#include <vector>

#include "tools/cargen/generator/GeneratedFile.h"

// The props the player spawns: each prop's object template, its icon and,
// for soft props, its truss; and the prop catalog listing them.
namespace PropTemplates {

struct Prop {
    std::string id;
    // Localization key of the shown name.
    std::string nameKey;
    // File names below templates/Props and resources/Props.
    std::string file;
    float spawnDistance = 8.0f;
    float placeLift = 0.1f;
};

// In display order.
const std::vector<Prop>& All();
void AddFiles(std::vector<GeneratedFile>& _files);

} // namespace PropTemplates
