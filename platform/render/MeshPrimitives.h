#pragma once

#include <memory>

#include "platform/base/Mesh.h"

namespace Platform {

// The primitive shapes scenes build markers and placeholders from, centred on
// the origin, with normals and texture coordinates, faces wound outwards.
class MeshPrimitives {
public:
    // A cube of _size metres a side.
    static std::shared_ptr<Mesh> Cube(float _size = 1.0f);
    // A square of _size in the x-y plane facing -z (towards a camera looking along +z).
    static std::shared_ptr<Mesh> Quad(float _size = 1.0f);
    // A square of _size in the x-z plane facing up.
    static std::shared_ptr<Mesh> Plane(float _size = 10.0f);
    static std::shared_ptr<Mesh> Sphere(float _radius = 0.5f, int _segments = 24);
    // Upright (axis y), _height tall, with caps.
    static std::shared_ptr<Mesh> Cylinder(float _radius = 0.5f, float _height = 2.0f, int _segments = 24);
};

} // namespace Platform
