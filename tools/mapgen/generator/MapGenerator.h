#pragma once

#include <vector>

#include "tools/cargen/generator/GeneratedFile.h"

// Everything the map generator makes, by path below the content folder: the
// map scenes with their previews and trusses, the prop templates with their
// icons and truss, and the map and prop catalogs. Always the same bytes.
namespace MapGenerator {

std::vector<GeneratedFile> Files();

} // namespace MapGenerator
