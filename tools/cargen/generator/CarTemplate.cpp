#include "tools/cargen/generator/CarTemplate.h"

#include "tools/cargen/generator/CarGenerator.h"

std::vector<GeneratedFile> CarTemplate::Files(const GeneratedCar&) { return {}; }
