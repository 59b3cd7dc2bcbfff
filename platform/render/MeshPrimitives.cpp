/*
 * Builds each shape by filling a Builder's vertex and index arrays and turning them into a named
 * mesh with Make. Flat shapes go through Face; round ones add rings of vertices with Vertex and
 * join them by index arithmetic, so the order in which vertices are added must match the index
 * formulas. Every triangle passes through Triangle, which settles the winding from an outward
 * direction, so callers may give the corners in either turn.
 */
#include "platform/render/MeshPrimitives.h"

#include <cmath>
#include <vector>

#include "platform/base/Scalar.h"
#include "platform/render/MeshArrays.h"

namespace Platform {

namespace {

struct Builder : MeshArrays {
    uint32_t Vertex(Vec3 _p, Vec3 _n, Vec2 _uv) {
        positions.push_back(_p);
        normals.push_back(_n);
        uvs.push_back(_uv);
        return static_cast<uint32_t>(positions.size() - 1);
    }

    // A triangle turned so that its face looks along _outward.
    void Triangle(uint32_t _a, uint32_t _b, uint32_t _c, Vec3 _outward) {
        // The cross product points to the side from which the corners count as wound; swapping two
        // of them turns it round. The vertices must be in the arrays already, since their
        // positions are read here.
        Vec3 face = Cross(positions[_b] - positions[_a], positions[_c] - positions[_a]);
        if (Dot(face, _outward) < 0.0f) std::swap(_b, _c);
        indices.insert(indices.end(), {_a, _b, _c});
    }

    // A square face: centre, normal, the face's up, half its side.
    void Face(Vec3 _center, Vec3 _normal, Vec3 _up, float _half) {
        // For the quad, up (0,1,0) crossed with the negated normal (0,0,1) gives (1,0,0), so u
        // grows along +x and v along up.
        Vec3 right = Cross(_up, -_normal);
        uint32_t a = Vertex(_center - right * _half - _up * _half, _normal, {0.0f, 0.0f});
        uint32_t b = Vertex(_center - right * _half + _up * _half, _normal, {0.0f, 1.0f});
        uint32_t c = Vertex(_center + right * _half + _up * _half, _normal, {1.0f, 1.0f});
        uint32_t d = Vertex(_center + right * _half - _up * _half, _normal, {1.0f, 0.0f});
        Triangle(a, b, c, _normal);
        Triangle(a, c, d, _normal);
    }
};

} // namespace

std::shared_ptr<Mesh> MeshPrimitives::Cube(float _size) {
    Builder b;
    float h = _size * 0.5f;
    const Vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : axes) {
        // Up must not be parallel to the normal, or the cross product in Face would be zero and
        // the square would collapse; the top and bottom faces therefore take z.
        Vec3 up = std::fabs(n.y) > 0.5f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
        b.Face(n * h, n, up, h);
    }
    return b.Make("Cube");
}

std::shared_ptr<Mesh> MeshPrimitives::Quad(float _size) {
    Builder b;
    b.Face({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, _size * 0.5f);
    return b.Make("Quad");
}

std::shared_ptr<Mesh> MeshPrimitives::Plane(float _size) {
    Builder b;
    b.Face({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, _size * 0.5f);
    return b.Make("Plane");
}

std::shared_ptr<Mesh> MeshPrimitives::Sphere(float _radius, int _segments) {
    Builder b;
    // Fewer than 2 rings or 3 sides would enclose no volume. The default 24 segments give 12 bands
    // of 24 patches.
    int rings = std::max(_segments / 2, 2), sides = std::max(_segments, 3);
    for (int r = 0; r <= rings; ++r) {
        float polar = Pi * static_cast<float>(r) / static_cast<float>(rings);
        // The loop runs to sides inclusive: the last vertex repeats the first one's place with u =
        // 1 instead of 0, so the texture does not run backwards across the closing patch. Each
        // ring thus has sides + 1 vertices, the stride used for the indices below.
        for (int s = 0; s <= sides; ++s) {
            float azimuth = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(sides);
            Vec3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
            b.Vertex(n * _radius, n,
                     {static_cast<float>(s) / static_cast<float>(sides), 1.0f - static_cast<float>(r) / rings});
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            uint32_t a = static_cast<uint32_t>(r * (sides + 1) + s), c = a + static_cast<uint32_t>(sides + 1);
            // The corners a and c + 1 lie diagonally across the patch, so their sum points out
            // through its middle.
            Vec3 outward = Normalized(b.positions[a] + b.positions[c + 1]);
            // At the poles a whole ring falls on one point, so the first band drops the triangle
            // with two corners on the top pole and the last band the one with two on the bottom.
            if (r > 0) b.Triangle(a, a + 1, c + 1, outward);
            if (r < rings - 1) b.Triangle(a, c + 1, c, outward);
        }
    }
    return b.Make("Sphere");
}

std::shared_ptr<Mesh> MeshPrimitives::Cylinder(float _radius, float _height, int _segments) {
    Builder b;
    int sides = std::max(_segments, 3);
    float h = _height * 0.5f;
    for (int s = 0; s <= sides; ++s) {
        float azimuth = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(sides);
        Vec3 n{std::cos(azimuth), 0.0f, std::sin(azimuth)};
        float u = static_cast<float>(s) / static_cast<float>(sides);
        b.Vertex(n * _radius + Vec3{0.0f, -h, 0.0f}, n, {u, 0.0f});
        b.Vertex(n * _radius + Vec3{0.0f, h, 0.0f}, n, {u, 1.0f});
    }
    for (int s = 0; s < sides; ++s) {
        // Vertices went in as bottom and top pairs, so a is a bottom corner, a + 1 the top above
        // it, and a + 2 and a + 3 the next pair.
        uint32_t a = static_cast<uint32_t>(2 * s);
        Vec3 outward = b.normals[a] + b.normals[a + 2];
        b.Triangle(a, a + 1, a + 3, outward);
        b.Triangle(a, a + 3, a + 2, outward);
    }
    // The caps repeat the rim with vertices of their own, because their normals point along y
    // while those of the side point outwards.
    for (float y : {-h, h}) {
        Vec3 n{0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f};
        uint32_t center = b.Vertex({0.0f, y, 0.0f}, n, {0.5f, 0.5f});
        for (int s = 0; s <= sides; ++s) {
            float azimuth = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(sides);
            float cx = std::cos(azimuth), cz = std::sin(azimuth);
            b.Vertex({cx * _radius, y, cz * _radius}, n, {0.5f + cx * 0.5f, 0.5f + cz * 0.5f});
        }
        for (int s = 0; s < sides; ++s) {
            b.Triangle(center, center + 1 + static_cast<uint32_t>(s), center + 2 + static_cast<uint32_t>(s), n);
        }
    }
    return b.Make("Cylinder");
}

} // namespace Platform
