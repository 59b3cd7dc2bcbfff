#pragma once

#include <string>
#include <vector>

#include "platform/base/Vec3.h"
#include "tools/cargen/generator/GeneratedFile.h"

// The driving maps: each map's scene, preview picture and catalog entry.
namespace Maps {

struct Map {
    std::string id;
    // Shown unchanged on the maps page.
    std::string displayName;
    // Localization key of the description.
    std::string descriptionKey;
    Platform::Vec3 spawnPosition;
    float spawnYaw = 0.0f;
};

// In display order; "Polygon" first.
const std::vector<Map>& All();
void AddFiles(std::vector<GeneratedFile>& _files);

} // namespace Maps
