#include "tools/cargen/generator/LampMesh.h"

using Platform::Vec3;

CarMesh LampMesh::Build() {
    CarMesh mesh("Lamp", {"Glow"});
    // Proud of the body's surface by a little, so it is not lost in it.
    mesh.Box(0, Vec3{-0.09f, -0.04f, -0.025f}, Vec3{0.09f, 0.04f, 0.025f});
    return mesh;
}
