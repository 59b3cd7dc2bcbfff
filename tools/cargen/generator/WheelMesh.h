#pragma once

#include "tools/cargen/generator/CarDescription.h"
#include "tools/cargen/generator/CarMesh.h"

// The wheel's render mesh on the wheel truss's axes (axle along x, the inner
// side at -x): the tread and sidewalls ("Tyre"), and on each side a rim sunk
// into the tyre with its disc ("Rim"), one closed shell.
class WheelMesh {
public:
    enum SubMesh { Tyre = 0, Rim = 1 };

    static CarMesh Build(const CarDescription& _car);
};
