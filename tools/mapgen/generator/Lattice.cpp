/*
 * Turns a box into a soft-body truss: it lays out a grid of nodes, links them cell by cell, ties
 * any extra nodes to the box's corners and faces the six sides. All of it goes through one
 * TrussMaker, whose node numbers the links, faces and node set refer to, so nodes are made before
 * anything that uses them. The finished truss then supplies the surface shape.
 */
#include "tools/mapgen/generator/Lattice.h"

#include <algorithm>

#include "tools/cargen/generator/TrussMaker.h"

using Platform::Vec3;

Lattice Lattice::Block(const std::string& _name, Vec3 _size, Vec3 _base, const int _cells[3], float _mass,
                       const CarDescription::Spring& _spring, const std::vector<Vec3>& _extra, float _extraMass) {
    TrussMaker maker(_name);
    std::vector<int32_t> axis;
    for (Vec3 p : _extra) axis.push_back(maker.Node(p, _extraMass));
    const int nx = _cells[0] + 1, ny = _cells[1] + 1, nz = _cells[2] + 1;
    // Only the grid shares _mass; extra nodes add theirs on top. The swinging log has 2 * 2 * 4 =
    // 16 grid nodes of 10 each, plus two axis nodes of 5, 170 in all.
    const float nodeMass = _mass / static_cast<float>(nx * ny * nz);
    std::vector<int32_t> grid(static_cast<std::size_t>(nx * ny * nz));
    auto at = [&](int _i, int _j, int _k) -> int32_t& {
        return grid[static_cast<std::size_t>(_i + nx * (_j + ny * _k))];
    };
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // x and z are centred on the base while y rises from it: three cells over 2.4 m
                // put nodes at z = -1.2, -0.4, 0.4 and 1.2. Every cell count must be at least 1,
                // as it is a divisor here.
                const Vec3 p = _base + Vec3{_size.x * (static_cast<float>(i) / _cells[0] - 0.5f),
                                            _size.y * static_cast<float>(j) / _cells[1],
                                            _size.z * (static_cast<float>(k) / _cells[2] - 0.5f)};
                at(i, j, k) = maker.Node(p, nodeMass);
            }
    // Every pair of corners in a cell: edges, face diagonals and body diagonals.
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                int32_t corners[8];
                // The bits of c choose the corner, bit 0 for x, bit 1 for y and bit 2 for z: c = 5
                // is (i + 1, j, k + 1).
                for (int c = 0; c < 8; ++c) corners[c] = at(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1));
                // That is 28 pairs a cell. Cells side by side share a face, so the pairs on it
                // reach Link from both.
                for (int a = 0; a < 8; ++a)
                    for (int b = a + 1; b < 8; ++b) maker.Link(corners[a], corners[b], _spring);
            }
    const int32_t ends[8] = {at(0, 0, 0),           at(nx - 1, 0, 0),          at(0, ny - 1, 0),
                             at(nx - 1, ny - 1, 0), at(0, 0, nz - 1),          at(nx - 1, 0, nz - 1),
                             at(0, ny - 1, nz - 1), at(nx - 1, ny - 1, nz - 1)};
    // Starting b after a links each pair of extra nodes once: two of them give 2 * 8 + 1 = 17
    // links.
    for (std::size_t a = 0; a < axis.size(); ++a) {
        for (int32_t corner : ends) maker.Link(axis[a], corner, _spring);
        for (std::size_t b = a + 1; b < axis.size(); ++b) maker.Link(axis[a], axis[b], _spring);
    }
    // The six sides, quad by quad.
    constexpr float Envelope = 0.5f;
    // Opposite sides list their corners in opposite turns, so that the cross product of a quad's
    // first two edges points out of the box. Keep that order when changing a side, or its faces
    // turn inward.
    for (int k = 0; k + 1 < nz; ++k)
        for (int i = 0; i + 1 < nx; ++i) {
            maker.Quad(at(i, 0, k), at(i + 1, 0, k), at(i + 1, 0, k + 1), at(i, 0, k + 1), Envelope);
            maker.Quad(at(i, ny - 1, k), at(i, ny - 1, k + 1), at(i + 1, ny - 1, k + 1), at(i + 1, ny - 1, k),
                       Envelope);
        }
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            maker.Quad(at(i, j, 0), at(i, j + 1, 0), at(i + 1, j + 1, 0), at(i + 1, j, 0), Envelope);
            maker.Quad(at(i, j, nz - 1), at(i + 1, j, nz - 1), at(i + 1, j + 1, nz - 1), at(i, j + 1, nz - 1),
                       Envelope);
        }
    for (int k = 0; k + 1 < nz; ++k)
        for (int j = 0; j + 1 < ny; ++j) {
            maker.Quad(at(0, j, k), at(0, j, k + 1), at(0, j + 1, k + 1), at(0, j + 1, k), Envelope);
            maker.Quad(at(nx - 1, j, k), at(nx - 1, j + 1, k), at(nx - 1, j + 1, k + 1), at(nx - 1, j, k + 1),
                       Envelope);
        }
    if (!axis.empty()) maker.NodeSet("Axis", axis);

    Lattice lattice;
    lattice.truss = maker.Finish();
    // The surface keeps the truss's node numbering, so the face indices carry over unchanged.
    // Extra nodes stay in the vertex list although no face uses them.
    lattice.surface.vertices = lattice.truss->nodePosition;
    lattice.surface.indices.assign(lattice.truss->faceNodes.begin(), lattice.truss->faceNodes.end());
    return lattice;
}
