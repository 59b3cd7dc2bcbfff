#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/api/KvApi.h"

namespace LattixScenes {

using namespace Lattix;

inline Mat4 At(float _x, float _y, float _z) { return Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {_x, _y, _z, 1}}; }

// Scenes for tests and benchmarks, built through the handle API only.

// A soft box of nx x ny x nz nodes, `spacing` apart, every node joined to its
// 26 neighbours, the surface triangulated outwards.
struct Box {
    int32_t truss = -1, shape = -1;

    Box(int nx, int ny, int nz, float spacing, float nodeMass, float stiffness, float damping, float elastic) {
        KvCreateTruss(truss);
        std::vector<Vec3> p;
        auto index = [&](int x, int y, int z) { return int32_t(x + nx * (y + ny * z)); };
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x) p.push_back(Vec3{x * spacing, y * spacing, z * spacing});
        std::vector<float> m(p.size(), nodeMass);
        KvTrussSetNodeCount(truss, int32_t(p.size()));
        KvTrussSetNodes(truss, p.data(), m.data(), 0, int32_t(p.size()));
        std::vector<int32_t> nodes;
        std::vector<float> length;
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x)
                    for (int dz = -1; dz <= 1; ++dz)
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int X = x + dx, Y = y + dy, Z = z + dz;
                                if (X < 0 || Y < 0 || Z < 0 || X >= nx || Y >= ny || Z >= nz) continue;
                                const int32_t a = index(x, y, z), b = index(X, Y, Z);
                                if (b <= a) continue;
                                nodes.push_back(a);
                                nodes.push_back(b);
                                length.push_back(spacing * std::sqrt(float(dx * dx + dy * dy + dz * dz)));
                            }
        const int32_t links = int32_t(length.size());
        std::vector<float> k(size_t(links), stiffness), c(size_t(links), damping), e(size_t(links), elastic),
            s(size_t(links), 0.5f);
        KvTrussSetLinkCount(truss, links);
        KvTrussSetLinks(truss, nodes.data(), length.data(), k.data(), c.data(), e.data(), s.data(), 0, links);
        std::vector<int32_t> faces;
        auto quad = [&](int32_t a, int32_t b, int32_t c2, int32_t d) {
            faces.insert(faces.end(), {a, b, c2, a, c2, d});
        };
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x) {
                quad(index(x, y, 0), index(x, y + 1, 0), index(x + 1, y + 1, 0), index(x + 1, y, 0));
                quad(index(x, y, nz - 1), index(x + 1, y, nz - 1), index(x + 1, y + 1, nz - 1), index(x, y + 1, nz - 1));
            }
        for (int z = 0; z + 1 < nz; ++z)
            for (int x = 0; x + 1 < nx; ++x) {
                quad(index(x, 0, z), index(x + 1, 0, z), index(x + 1, 0, z + 1), index(x, 0, z + 1));
                quad(index(x, ny - 1, z), index(x, ny - 1, z + 1), index(x + 1, ny - 1, z + 1), index(x + 1, ny - 1, z));
            }
        for (int z = 0; z + 1 < nz; ++z)
            for (int y = 0; y + 1 < ny; ++y) {
                quad(index(0, y, z), index(0, y, z + 1), index(0, y + 1, z + 1), index(0, y + 1, z));
                quad(index(nx - 1, y, z), index(nx - 1, y + 1, z), index(nx - 1, y + 1, z + 1), index(nx - 1, y, z + 1));
            }
        const int32_t faceCount = int32_t(faces.size() / 3);
        std::vector<int32_t> matter(size_t(faceCount), 0);
        std::vector<float> envelope(size_t(faceCount), 0.0f);
        KvTrussSetFaceCount(truss, faceCount);
        KvTrussSetFaces(truss, faces.data(), matter.data(), envelope.data(), 0, faceCount);
        KvCreateShape(shape);
        KvShapeSetTruss(shape, truss);
        KvShapeSetMargin(shape, 0.02f);
    }
};

// A square static mesh of two triangles in the z = 0 plane, facing +z.
struct Floor {
    int32_t mesh = -1, shape = -1;
    explicit Floor(float half) {
        KvCreateMesh(mesh);
        const Vec3 p[4] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
        const Vec3 n[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        KvMeshSetVertexCount(mesh, 4);
        KvMeshSetVertices(mesh, p, n, nullptr, 0, 4);
        const int32_t tri[6] = {0, 1, 2, 0, 2, 3}, matter[2] = {0, 0};
        KvMeshSetFaceCount(mesh, 2);
        KvMeshSetFaces(mesh, tri, matter, 0, 2);
        KvCreateShape(shape);
        KvShapeSetMesh(shape, mesh);
        KvShapeSetMargin(shape, 0.01f);
    }
};

// A world set up as the scene layer does, gravity down -z, every layer colliding.
inline int32_t World(float _step = 0.01f, int32_t _iterations = 5, int32_t _power = 0) {
    int32_t w = -1;
    KvCreateWorld(w);
    KvWorldSetSimulationStep(w, _step);
    KvWorldSetSolverIterations(w, _iterations);
    KvWorldSetSimulationSubstepPower(w, _power);
    KvWorldSetGlobalGravity(w, Vec3{0, 0, -9.81f});
    KvWorldSetColliding(w, 0, 0, 1);
    return w;
}

inline int32_t Place(int32_t _world, int32_t _shape, const Mat4& _at, bool _active) {
    int32_t o = -1, instance = -1;
    KvWorldCreateObject(_world, _at, o);
    KvWorldObjectAttachShape(_world, o, _shape, instance);
    if (_active) {
        KvWorldObjectSetActive(_world, o, 1);
    } else {
        KvWorldObjectSetEnabled(_world, o, 1);
    }
    return o;
}

inline Vec3 Origin(int32_t _world, int32_t _object) {
    Mat4 m{};
    KvWorldObjectGetTransform(_world, _object, m);
    return Vec3{m.c3.x, m.c3.y, m.c3.z};
}

// A hash of every result bit of the objects' transforms: any change shows.
inline uint64_t Fingerprint(int32_t _world, const std::vector<int32_t>& _objects) {
    uint64_t h = 1469598103934665603ull;
    for (int32_t o : _objects) {
        Mat4 m{};
        KvWorldObjectGetTransform(_world, o, m);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&m);
        for (size_t i = 0; i < sizeof m; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    return h;
}

} // namespace LattixScenes
