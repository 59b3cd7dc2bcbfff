#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <source_location>
#include <utility>
#include <vector>

#include "engine/api/KvApi.h"

namespace LattixScenes {

using namespace Lattix;

// Scenes for tests and benchmarks, built through the handle API only.

// Every call into the core is checked: a scene the core refuses is a broken
// scene, and its figures would time the wrong thing.
inline void Check(int32_t _status, std::source_location _where = std::source_location::current()) {
    if (_status == KvOk) return;
    std::fprintf(stderr, "%s:%u: the physics core answered %d (%s)\n", _where.file_name(), unsigned(_where.line()),
                 int(_status), ErrorDescription(_status));
    std::abort();
}

inline Mat4 At(float _x, float _y, float _z) { return Mat4{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {_x, _y, _z, 1}}; }

// A truss before it becomes a record: the benchmark's other engine builds
// the same bodies from it.
struct TrussParts {
    struct Link {
        int32_t a, b;
        float length, stiffness, damping, elastic, stretching;
    };
    std::vector<Vec3> position;
    std::vector<float> mass;
    std::vector<Link> links;
    std::vector<int32_t> faces; // three nodes each, wound outwards

    int32_t AddNode(const Vec3& _p, float _mass) {
        position.push_back(_p);
        mass.push_back(_mass);
        return int32_t(position.size()) - 1;
    }

    // The rest length is the nodes' distance.
    void AddLink(int32_t _a, int32_t _b, float _stiffness, float _damping, float _elastic, float _stretching = 0.5f) {
        const Vec3 d = position[size_t(_b)] - position[size_t(_a)];
        links.push_back(
            Link{_a, _b, std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z), _stiffness, _damping, _elastic, _stretching});
    }

    void AddFace(int32_t _a, int32_t _b, int32_t _c) { faces.insert(faces.end(), {_a, _b, _c}); }
    // Two triangles; a, b, c turn counter-clockwise seen from outside.
    void AddQuad(int32_t _a, int32_t _b, int32_t _c, int32_t _d) {
        AddFace(_a, _b, _c);
        AddFace(_a, _c, _d);
    }

    int32_t NodeCount() const { return int32_t(position.size()); }
    float TotalMass() const {
        float m = 0.0f;
        for (float n : mass) m += n;
        return m;
    }
    int32_t LinkCount() const { return int32_t(links.size()); }
    int32_t FaceCount() const { return int32_t(faces.size() / 3); }

    // Links in groups of four that share no node, so the solver takes most of
    // them four at a time. Each slot takes the first link whose nodes the two
    // groups before left alone, else the group just before, else the first that
    // fits: consecutive groups then seldom wait for each other's results. Once
    // nothing fits a slot, the rest follow in their order.
    void OrderLinksFourWide() {
        std::vector<Link> rest = links, order;
        order.reserve(links.size());
        std::vector<int64_t> lastGroup(position.size(), -8); // the last group using each node
        for (int64_t group = 0; !rest.empty(); ++group) {
            for (int slot = 0; slot < 4 && !rest.empty(); ++slot) {
                constexpr size_t None = ~size_t(0);
                size_t best = None;
                int64_t bestAge = 0;
                for (size_t i = 0; i < rest.size() && bestAge < 3; ++i) {
                    const int64_t age = group - std::max(lastGroup[size_t(rest[i].a)], lastGroup[size_t(rest[i].b)]);
                    if (age > bestAge) {
                        best = i;
                        bestAge = age;
                    }
                }
                if (best == None) {
                    order.insert(order.end(), rest.begin(), rest.end());
                    rest.clear();
                    break;
                }
                const Link l = rest[best];
                rest.erase(rest.begin() + std::ptrdiff_t(best));
                order.push_back(l);
                lastGroup[size_t(l.a)] = lastGroup[size_t(l.b)] = group;
            }
        }
        links = std::move(order);
    }

    // The truss record: nodes, links and faces (matter 0, no envelope).
    int32_t Build() const {
        int32_t truss = -1;
        Check(KvCreateTruss(truss));
        Check(KvTrussSetNodeCount(truss, NodeCount()));
        Check(KvTrussSetNodes(truss, position.data(), mass.data(), 0, NodeCount()));
        const size_t n = links.size();
        std::vector<int32_t> nodes;
        std::vector<float> length, k, c, e, s;
        for (const Link& l : links) {
            nodes.insert(nodes.end(), {l.a, l.b});
            length.push_back(l.length);
            k.push_back(l.stiffness);
            c.push_back(l.damping);
            e.push_back(l.elastic);
            s.push_back(l.stretching);
        }
        Check(KvTrussSetLinkCount(truss, int32_t(n)));
        Check(KvTrussSetLinks(truss, nodes.data(), length.data(), k.data(), c.data(), e.data(), s.data(), 0, int32_t(n)));
        const std::vector<int32_t> matter(size_t(FaceCount()), 0);
        const std::vector<float> envelope(size_t(FaceCount()), 0.0f);
        Check(KvTrussSetFaceCount(truss, FaceCount()));
        Check(KvTrussSetFaces(truss, faces.data(), matter.data(), envelope.data(), 0, FaceCount()));
        return truss;
    }
};

// Link and node settings of a lattice.
struct Material {
    float nodeMass, stiffness, damping, elastic;
};

// A lattice over the filled cells of a grid of nx x ny x nz nodes, `_spacing`
// apart from `_origin`: a node at every corner of a filled cell, a link between
// every two nodes of a common filled cell (the 26-neighbourhood) and the faces
// of filled cells that border empty ones, wound outwards. Answers the node
// index of every grid point, -1 where there is none.
template <typename Filled>
std::vector<int32_t> AddLattice(TrussParts& _parts, int _nx, int _ny, int _nz, float _spacing, const Vec3& _origin,
                                const Material& _material, Filled&& _filled) {
    auto cell = [&](int _x, int _y, int _z) {
        return _x >= 0 && _y >= 0 && _z >= 0 && _x < _nx - 1 && _y < _ny - 1 && _z < _nz - 1 && _filled(_x, _y, _z);
    };
    auto grid = [&](int _x, int _y, int _z) { return size_t(_x + _nx * (_y + _ny * _z)); };
    // A node exists where one of the eight cells around the grid point is filled.
    auto cornerOf = [&](int _x, int _y, int _z) {
        for (int c = 0; c < 8; ++c) {
            if (cell(_x - (c & 1), _y - ((c >> 1) & 1), _z - ((c >> 2) & 1))) return true;
        }
        return false;
    };
    std::vector<int32_t> node(size_t(_nx * _ny * _nz), -1);
    for (int z = 0; z < _nz; ++z)
        for (int y = 0; y < _ny; ++y)
            for (int x = 0; x < _nx; ++x) {
                if (!cornerOf(x, y, z)) continue;
                const Vec3 p{_origin.x + float(x) * _spacing, _origin.y + float(y) * _spacing,
                             _origin.z + float(z) * _spacing};
                node[grid(x, y, z)] = _parts.AddNode(p, _material.nodeMass);
            }
    // Two grid points at most one apart on each axis share the cells that
    // contain both: those from min - 1 + (0 or 1) on an axis where they agree.
    auto shareCell = [&](int _x, int _y, int _z, int _dx, int _dy, int _dz) {
        const int x0 = std::min(_x, _x + _dx), y0 = std::min(_y, _y + _dy), z0 = std::min(_z, _z + _dz);
        for (int cz = (_dz ? z0 : z0 - 1); cz <= z0; ++cz)
            for (int cy = (_dy ? y0 : y0 - 1); cy <= y0; ++cy)
                for (int cx = (_dx ? x0 : x0 - 1); cx <= x0; ++cx) {
                    if (cell(cx, cy, cz)) return true;
                }
        return false;
    };
    for (int z = 0; z < _nz; ++z)
        for (int y = 0; y < _ny; ++y)
            for (int x = 0; x < _nx; ++x) {
                const int32_t a = node[grid(x, y, z)];
                if (a < 0) continue;
                for (int dz = -1; dz <= 1; ++dz)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int X = x + dx, Y = y + dy, Z = z + dz;
                            if (X < 0 || Y < 0 || Z < 0 || X >= _nx || Y >= _ny || Z >= _nz) continue;
                            const int32_t b = node[grid(X, Y, Z)];
                            if (b <= a || !shareCell(x, y, z, dx, dy, dz)) continue;
                            _parts.AddLink(a, b, _material.stiffness, _material.damping, _material.elastic);
                        }
            }
    // Per filled cell, each side facing an empty cell: axis k with the other
    // two axes u, v turning right-handed (u x v = +k).
    for (int z = 0; z + 1 < _nz; ++z)
        for (int y = 0; y + 1 < _ny; ++y)
            for (int x = 0; x + 1 < _nx; ++x) {
                if (!cell(x, y, z)) continue;
                const int c[3] = {x, y, z};
                for (int k = 0; k < 3; ++k) {
                    const int u = (k + 1) % 3, v = (k + 2) % 3;
                    for (int side = 0; side < 2; ++side) {
                        int n[3] = {c[0], c[1], c[2]};
                        n[k] += side ? 1 : -1;
                        if (cell(n[0], n[1], n[2])) continue;
                        auto corner = [&](int _du, int _dv) {
                            int g[3] = {c[0], c[1], c[2]};
                            g[k] += side;
                            g[u] += _du;
                            g[v] += _dv;
                            return node[grid(g[0], g[1], g[2])];
                        };
                        if (side) {
                            _parts.AddQuad(corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1));
                        } else {
                            _parts.AddQuad(corner(0, 0), corner(0, 1), corner(1, 1), corner(1, 0));
                        }
                    }
                }
            }
    return node;
}

inline TrussParts BoxParts(int _nx, int _ny, int _nz, float _spacing, const Material& _material) {
    TrussParts parts;
    AddLattice(parts, _nx, _ny, _nz, _spacing, Vec3{0, 0, 0}, _material, [](int, int, int) { return true; });
    parts.OrderLinksFourWide();
    return parts;
}

inline int32_t TrussShape(int32_t _truss, float _margin) {
    int32_t shape = -1;
    Check(KvCreateShape(shape));
    Check(KvShapeSetTruss(shape, _truss));
    Check(KvShapeSetMargin(shape, _margin));
    return shape;
}

// A soft box of nx x ny x nz nodes, `spacing` apart, every node joined to its
// 26 neighbours, the surface triangulated outwards.
struct Box {
    int32_t truss = -1, shape = -1;

    Box(int _nx, int _ny, int _nz, float _spacing, float _nodeMass, float _stiffness, float _damping, float _elastic) {
        truss = BoxParts(_nx, _ny, _nz, _spacing, Material{_nodeMass, _stiffness, _damping, _elastic}).Build();
        shape = TrussShape(truss, 0.02f);
    }
};

// A static mesh from vertices and triangles (normals straight up +z).
inline int32_t MeshShape(const std::vector<Vec3>& _vertices, const std::vector<int32_t>& _triangles, float _margin,
                         int32_t* _meshOut = nullptr) {
    int32_t mesh = -1, shape = -1;
    Check(KvCreateMesh(mesh));
    const int32_t n = int32_t(_vertices.size()), f = int32_t(_triangles.size() / 3);
    std::vector<Vec3> normals(_vertices.size(), Vec3{0, 0, 1});
    Check(KvMeshSetVertexCount(mesh, n));
    Check(KvMeshSetVertices(mesh, _vertices.data(), normals.data(), nullptr, 0, n));
    const std::vector<int32_t> matter(size_t(f), 0);
    Check(KvMeshSetFaceCount(mesh, f));
    Check(KvMeshSetFaces(mesh, _triangles.data(), matter.data(), 0, f));
    Check(KvCreateShape(shape));
    Check(KvShapeSetMesh(shape, mesh));
    Check(KvShapeSetMargin(shape, _margin));
    if (_meshOut) *_meshOut = mesh;
    return shape;
}

// A square static mesh of two triangles in the z = 0 plane, facing +z.
struct Floor {
    int32_t mesh = -1, shape = -1;
    explicit Floor(float _half) {
        shape = MeshShape({{-_half, -_half, 0}, {_half, -_half, 0}, {_half, _half, 0}, {-_half, _half, 0}},
                          {0, 1, 2, 0, 2, 3}, 0.01f, &mesh);
    }
};

// A world set up as the scene layer does, gravity down -z, every layer colliding.
inline int32_t World(float _step = 0.01f, int32_t _iterations = 5, int32_t _power = 0) {
    int32_t w = -1;
    Check(KvCreateWorld(w));
    Check(KvWorldSetSimulationStep(w, _step));
    Check(KvWorldSetSolverIterations(w, _iterations));
    Check(KvWorldSetSimulationSubstepPower(w, _power));
    Check(KvWorldSetGlobalGravity(w, Vec3{0, 0, -9.81f}));
    Check(KvWorldSetColliding(w, 0, 0, 1));
    return w;
}

inline int32_t Place(int32_t _world, int32_t _shape, const Mat4& _at, bool _active) {
    int32_t o = -1, instance = -1;
    Check(KvWorldCreateObject(_world, _at, o));
    Check(KvWorldObjectAttachShape(_world, o, _shape, instance));
    if (_active) {
        Check(KvWorldObjectSetActive(_world, o, 1));
    } else {
        Check(KvWorldObjectSetEnabled(_world, o, 1));
    }
    return o;
}

// The soft body of a placed truss shape: AttachTruss answers the instance
// the shape brought along.
inline int32_t TrussInstance(int32_t _world, int32_t _object, int32_t _truss) {
    int32_t instance = -1;
    Check(KvWorldObjectAttachTruss(_world, _object, _truss, instance));
    return instance;
}

inline Vec3 Origin(int32_t _world, int32_t _object) {
    Mat4 m{};
    Check(KvWorldObjectGetTransform(_world, _object, m));
    return Vec3{m.c3.x, m.c3.y, m.c3.z};
}

// FNV-1a over raw bytes.
inline uint64_t HashBytes(uint64_t _h, const void* _data, size_t _bytes) {
    const unsigned char* b = static_cast<const unsigned char*>(_data);
    for (size_t i = 0; i < _bytes; ++i) _h = (_h ^ b[i]) * 1099511628211ull;
    return _h;
}
constexpr uint64_t HashSeed = 1469598103934665603ull;

// A hash of every result bit of the objects' transforms: any change shows.
inline uint64_t Fingerprint(int32_t _world, const std::vector<int32_t>& _objects) {
    uint64_t h = HashSeed;
    for (int32_t o : _objects) {
        Mat4 m{};
        Check(KvWorldObjectGetTransform(_world, o, m));
        h = HashBytes(h, &m, sizeof m);
    }
    return h;
}

// A soft body in a scene: its object and truss instance.
struct Body {
    int32_t object = -1, instance = -1, nodes = 0;
    float mass = 0.0f; // kg, the sum of its node masses
};

// A soft body of `_parts`' truss record placed at `_at`, awake.
inline Body PlaceBody(int32_t _world, int32_t _shape, int32_t _truss, const TrussParts& _parts, const Mat4& _at) {
    Body b;
    b.object = Place(_world, _shape, _at, true);
    b.instance = TrussInstance(_world, b.object, _truss);
    b.nodes = _parts.NodeCount();
    b.mass = _parts.TotalMass();
    return b;
}

// `_visit(world position, velocity)` for every node of the bodies, body by body.
template <typename Visit> void ForEachNode(int32_t _world, const std::vector<Body>& _bodies, Visit&& _visit) {
    std::vector<Vec3> p, v;
    for (const Body& b : _bodies) {
        p.resize(size_t(b.nodes));
        v.resize(size_t(b.nodes));
        Check(KvTrussInstanceGetNodes(_world, b.instance, p.data(), v.data(), 0, b.nodes));
        const Vec3 o = Origin(_world, b.object);
        for (size_t i = 0; i < p.size(); ++i) _visit(o + p[i], v[i]);
    }
}

// A hash of every node's world position bits (object origin plus offset) and
// velocity, body by body.
inline uint64_t NodeHash(int32_t _world, const std::vector<Body>& _bodies) {
    uint64_t h = HashSeed;
    ForEachNode(_world, _bodies, [&](const Vec3& _p, const Vec3& _v) {
        h = HashBytes(h, &_p, sizeof _p);
        h = HashBytes(h, &_v, sizeof _v);
    });
    return h;
}

// The lowest height along `_up` of any node of the bodies, m.
inline float Lowest(int32_t _world, const std::vector<Body>& _bodies, const Vec3& _up) {
    float lowest = 1e30f;
    ForEachNode(_world, _bodies, [&](const Vec3& _p, const Vec3&) {
        lowest = std::min(lowest, (_p.x * _up.x + _p.y * _up.y) + _p.z * _up.z);
    });
    return lowest;
}

// A small generator with the same sequence on every platform (the standard
// distributions are not specified bit for bit).
struct Random {
    uint64_t state;
    explicit Random(uint64_t _seed) : state(_seed) {}
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [_lo, _hi), from 24 random bits.
    float Range(float _lo, float _hi) { return _lo + (_hi - _lo) * (float(Next() >> 40) * 0x1p-24f); }
    int32_t Below(int32_t _n) { return int32_t(Next() % uint64_t(_n)); }
};

// Records a scene made, destroyed with it (the world first).
class Records {
public:
    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records() { Clear(); }

    int32_t Truss(int32_t _id) { return Keep(KvDestroyTruss, _id); }
    int32_t Shape(int32_t _id) { return Keep(KvDestroyShape, _id); }
    int32_t Mesh(int32_t _id) { return Keep(KvDestroyMesh, _id); }
    int32_t Terrain(int32_t _id) { return Keep(KvDestroyTerrain, _id); }
    int32_t Joint(int32_t _id) { return Keep(KvDestroyJoint, _id); }
    int32_t Motor(int32_t _id) { return Keep(KvDestroyMotor, _id); }

    void Clear() {
        for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) it->first(it->second);
        m_kept.clear();
    }

private:
    using Destroy = int32_t (*)(int32_t);
    int32_t Keep(Destroy _destroy, int32_t _id) {
        m_kept.emplace_back(_destroy, _id);
        return _id;
    }
    std::vector<std::pair<Destroy, int32_t>> m_kept;
};

} // namespace LattixScenes
