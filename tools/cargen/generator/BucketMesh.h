#pragma once

#include "tools/cargen/generator/CarDescription.h"
#include "tools/cargen/generator/CarMesh.h"

// The tipping bucket's render mesh in its own frame: the origin on the hinge
// at the middle of its rear lower edge, the tub reaching forward (+z) and up,
// open at the top: a floor and four walls ("Paint"), each a closed box.
class BucketMesh {
public:
    static CarMesh Build(const CarDescription& _car);
};
