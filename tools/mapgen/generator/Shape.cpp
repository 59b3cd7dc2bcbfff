/*
 * Builds triangle meshes from simple measures and can paint them through a Raster. The static
 * builders add corners with Vertex, then pass the returned indices to Triangle or Quad, which
 * settle the winding from an outward direction. Corners must therefore exist before the faces that
 * use them. Finished shapes are moved with Placed and merged with Append, and both leave the
 * winding as it was.
 */
#include "tools/mapgen/generator/Shape.h"

#include <cmath>
#include <numbers>

#include "tools/mapgen/generator/Noise.h"
#include "tools/raster/Raster.h"

using Platform::Vec3;

int Shape::Vertex(Vec3 _position) {
    vertices.push_back(_position);
    return static_cast<int>(vertices.size()) - 1;
}

// The sign of the dot product decides the order, so _outward needs neither unit length nor the
// exact normal. A face at right angles to it, or one without area, keeps the order given.
void Shape::Triangle(int _a, int _b, int _c, Vec3 _outward) {
    const Vec3 face = Cross(vertices[_b] - vertices[_a], vertices[_c] - vertices[_a]);
    if (Dot(face, _outward) < 0.0f) std::swap(_b, _c);
    indices.insert(indices.end(), {_a, _b, _c});
}

// The corners must run around the edge, as the split follows the diagonal from _a to _c.
void Shape::Quad(int _a, int _b, int _c, int _d, Vec3 _outward) {
    Triangle(_a, _b, _c, _outward);
    Triangle(_a, _c, _d, _outward);
}

void Shape::Append(const Shape& _other) {
    // Taken before the insert: with 8 vertices here, the other shape's index 3 becomes 11.
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), _other.vertices.begin(), _other.vertices.end());
    for (int index : _other.indices) indices.push_back(base + index);
}

Shape Shape::Placed(Vec3 _position, Platform::Quat _rotation) const {
    Shape placed = *this;
    // Turned about the shape's own origin first, then moved; a rotation does not mirror, so the
    // indices stay valid as they are.
    for (Vec3& p : placed.vertices) p = _position + _rotation * p;
    return placed;
}

// The mean of the vertices, not of the volume: repeated corners count again. An empty shape gives
// the origin.
Vec3 Shape::Center() const {
    Vec3 sum{0.0f, 0.0f, 0.0f};
    for (Vec3 p : vertices) sum += p;
    return vertices.empty() ? sum : sum / static_cast<float>(vertices.size());
}

Shape Shape::Box(Vec3 _size, Vec3 _center) {
    Shape box;
    const Vec3 h = _size * 0.5f;
    // Bits 0, 1 and 2 of the index choose the +x, +y and +z side, so corner 5 lies at +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        box.Vertex(_center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    box.Quad(0, 2, 3, 1, {0.0f, 0.0f, -1.0f});
    box.Quad(4, 5, 7, 6, {0.0f, 0.0f, 1.0f});
    box.Quad(0, 4, 6, 2, {-1.0f, 0.0f, 0.0f});
    box.Quad(1, 3, 7, 5, {1.0f, 0.0f, 0.0f});
    box.Quad(0, 1, 5, 4, {0.0f, -1.0f, 0.0f});
    box.Quad(2, 6, 7, 3, {0.0f, 1.0f, 0.0f});
    return box;
}

Shape Shape::Ramp(float _width, float _length, float _height, float _top) {
    Shape ramp;
    const float x = _width * 0.5f, end = _length + _top;
    const int fl = ramp.Vertex({-x, 0.0f, 0.0f}), fr = ramp.Vertex({x, 0.0f, 0.0f});
    const int rl = ramp.Vertex({-x, _height, _length}), rr = ramp.Vertex({x, _height, _length});
    const int tl = ramp.Vertex({-x, _height, end}), tr = ramp.Vertex({x, _height, end});
    const int bl = ramp.Vertex({-x, 0.0f, end}), br = ramp.Vertex({x, 0.0f, end});
    const Vec3 up{0.0f, 1.0f, 0.0f};
    // At right angles to the slope: length 4 and height 2 give (0, 4, -2), whose dot product with
    // the rise (0, 2, 4) is 0.
    ramp.Quad(fl, fr, rr, rl, {0.0f, _length, -_height});
    if (_top > 0.0f) ramp.Quad(rl, rr, tr, tl, up);
    ramp.Quad(bl, br, tr, tl, {0.0f, 0.0f, 1.0f});
    ramp.Quad(fl, fr, br, bl, {0.0f, -1.0f, 0.0f});
    // The sides: the slope's triangle and, with a top, the block under it.
    ramp.Triangle(fl, rl, bl, {-1.0f, 0.0f, 0.0f});
    ramp.Triangle(fr, rr, br, {1.0f, 0.0f, 0.0f});
    // Without a top, rl and tl coincide and these triangles would have no area.
    if (_top > 0.0f) {
        ramp.Triangle(rl, tl, bl, {-1.0f, 0.0f, 0.0f});
        ramp.Triangle(rr, tr, br, {1.0f, 0.0f, 0.0f});
    }
    return ramp;
}

Shape Shape::Prism(float _bottom, float _top, float _height, int _sides) {
    Shape prism;
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(_sides);
    const int bottomCenter = prism.Vertex({0.0f, 0.0f, 0.0f});
    const int topCenter = prism.Vertex({0.0f, _height, 0.0f});
    for (int i = 0; i < _sides; ++i) {
        const float a = step * static_cast<float>(i);
        prism.Vertex({_bottom * std::cos(a), 0.0f, _bottom * std::sin(a)});
        prism.Vertex({_top * std::cos(a), _height, _top * std::sin(a)});
    }
    for (int i = 0; i < _sides; ++i) {
        // The centres take indices 0 and 1, then each side adds a bottom and a top corner. The
        // remainder closes the ring: with 4 sides, side 3 joins corner 8 to corner 2.
        const int b0 = 2 + 2 * i, t0 = b0 + 1, b1 = 2 + 2 * ((i + 1) % _sides), t1 = b1 + 1;
        const float a = step * (static_cast<float>(i) + 0.5f);
        const Vec3 out{std::cos(a), 0.0f, std::sin(a)};
        prism.Quad(b0, b1, t1, t0, out);
        prism.Triangle(bottomCenter, b1, b0, {0.0f, -1.0f, 0.0f});
        prism.Triangle(topCenter, t0, t1, {0.0f, 1.0f, 0.0f});
    }
    return prism;
}

Shape Shape::Patch(float _x0, float _z0, float _x1, float _z1) {
    Shape patch;
    const int a = patch.Vertex({_x0, 0.0f, _z0}), b = patch.Vertex({_x1, 0.0f, _z0});
    const int c = patch.Vertex({_x1, 0.0f, _z1}), d = patch.Vertex({_x0, 0.0f, _z1});
    patch.Quad(a, b, c, d, {0.0f, 1.0f, 0.0f});
    return patch;
}

Shape Shape::Boulder(float _radius, uint32_t _seed) {
    // An octahedron subdivided once, its corners pushed in and out.
    Shape rock;
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int faces[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {0, 4, 3}, {4, 1, 3}, {1, 5, 3}, {5, 0, 3}};
    // The result depends on the direction alone, so corners computed separately for neighbouring
    // triangles meet and the rock stays closed.
    auto lump = [&](Vec3 _direction) {
        const Vec3 d = Normalized(_direction);
        const float n = Noise::Value3(d * 2.3f, _seed);
        return d * (_radius * (0.75f + 0.5f * n));
    };
    for (const auto& face : faces) {
        const Vec3 a = axes[face[0]], b = axes[face[1]], c = axes[face[2]];
        // Sums serve as edge midpoints because lump normalizes them.
        const Vec3 ab = a + b, bc = b + c, ca = c + a;
        const Vec3 tris[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
        for (const auto& t : tris) {
            const Vec3 p0 = lump(t[0]), p1 = lump(t[1]), p2 = lump(t[2]);
            const Vec3 squash{1.0f, 0.7f, 1.0f};
            const int i0 = rock.Vertex(Scale(p0, squash)), i1 = rock.Vertex(Scale(p1, squash)),
                      i2 = rock.Vertex(Scale(p2, squash));
            rock.Triangle(i0, i1, i2, t[0] + t[1] + t[2]);
        }
    }
    return rock;
}

void Shape::Draw(Raster& _raster, Platform::Color _color) const {
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        _raster.Triangle(vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], _color);
}
