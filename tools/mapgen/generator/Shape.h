#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Quat.h"
#include "platform/base/Vec3.h"

class Raster;

// A triangle mesh as the scene files store it: positions and indices, each
// triangle wound so that cross(b - a, c - a) points out of the solid.

struct Shape {
    std::vector<Platform::Vec3> vertices;
    std::vector<int> indices;

    int Vertex(Platform::Vec3 _position);
    // The triangle, turned to face along _outward.
    void Triangle(int _a, int _b, int _c, Platform::Vec3 _outward);
    // Two triangles over a quad, facing along _outward.
    void Quad(int _a, int _b, int _c, int _d, Platform::Vec3 _outward);
    void Append(const Shape& _other);

    void Draw(Raster& _raster, Platform::Color _color) const;
    // Moved into a parent's frame.
    Shape Placed(Platform::Vec3 _position, Platform::Quat _rotation) const;
    Platform::Vec3 Center() const;

    // An axis-aligned box of _size about _center.
    static Shape Box(Platform::Vec3 _size, Platform::Vec3 _center = {0.0f, 0.0f, 0.0f});
    // A ramp _width wide (x) rising over _length along +z from 0 to _height, with a
    // flat top _top long beyond it; it stands on y = 0 from z = 0.
    static Shape Ramp(float _width, float _length, float _height, float _top = 0.0f);
    // A closed prism of _sides faces about the y axis from y = 0 to _height,
    // _bottom and _top the radii at the ends (a cone when _top is small).
    static Shape Prism(float _bottom, float _top, float _height, int _sides);
    // A flat quad at y = 0 over x in [x0, x1], z in [z0, z1], facing up.
    static Shape Patch(float _x0, float _z0, float _x1, float _z1);
    // A lumpy closed rock about the origin, from a seed.
    static Shape Boulder(float _radius, uint32_t _seed);
};
