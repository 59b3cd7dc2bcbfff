#pragma once

#include "tools/cargen/generator/CarDescription.h"
#include "tools/cargen/generator/CarMesh.h"

// The body's render mesh: a cross-section of eight corners swept through the
// profile's stations (and through extra stations over each axle, where the
// underside rises into a wheel arch), capped at both ends, with lamp boxes at
// the corners. Sub-meshes (the material slots): "Paint" (primary paint),
// "Trim" (secondary paint: sills, bumpers, underside), "Glass" (windows),
// "HeadLamps", "TailLamps".
class BodyMesh {
public:
    enum SubMesh { Paint = 0, Trim = 1, Glass = 2, HeadLamps = 3, TailLamps = 4 };

    static CarMesh Build(const CarDescription& _car);
};
