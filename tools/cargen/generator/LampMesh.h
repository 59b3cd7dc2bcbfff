#pragma once

#include "tools/cargen/generator/CarMesh.h"

// The glow of one lamp, shown while the lamp is on: a thin lens centred on the
// lamp's own position ("Glow"), the same for every lamp of every car.
class LampMesh {
public:
    static CarMesh Build();
};
