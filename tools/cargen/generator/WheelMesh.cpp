/*
 * Builds a wheel as rings of points around the x axis, joined into one closed shell. Three rings
 * per side are computed first; quads then join neighbouring rings around the wheel, and a fan
 * closes each disc. Neighbouring faces reuse the same ring points, so that the surface has no
 * gaps.
 */
#include "tools/cargen/generator/WheelMesh.h"

#include <cmath>
#include <vector>

using Platform::Vec3;

CarMesh WheelMesh::Build(const CarDescription& _car) {
    const CarDescription::Wheel& spec = _car.wheel;
    CarMesh mesh("Wheel", {"Tyre", "Rim"});
    const int n = spec.segments;
    const float half = 0.5f * spec.width;
    // At most a quarter of the width, so the two discs can't meet: a width of 0.2 sinks each by
    // 0.03, a width of 0.08 by 0.02.
    const float dish = std::min(0.03f, 0.25f * spec.width);

    // Per side (inner -x, outer +x): the tread edge, the rim edge and the sunk disc's edge.
    std::vector<Vec3> tread[2], rim[2], disc[2];
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(i) / static_cast<double>(n);
        const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
        for (int side = 0; side < 2; ++side) {
            const float x = side ? half : -half;
            const float sunk = side ? half - dish : -half + dish;
            tread[side].push_back(Vec3{x, spec.radius * c, spec.radius * s});
            rim[side].push_back(Vec3{x, spec.rimRadius * c, spec.rimRadius * s});
            disc[side].push_back(Vec3{sunk, spec.rimRadius * c, spec.rimRadius * s});
        }
    }

    mesh.BeginShell();
    for (int i = 0; i < n; ++i) {
        // The last segment wraps round to point 0.
        const std::size_t a = static_cast<std::size_t>(i), b = static_cast<std::size_t>((i + 1) % n);
        // Corner order decides which way a face looks: at i = 0 the edges run along +z, then +x,
        // whose cross product is +y, away from the axle.
        mesh.Quad(Tyre, tread[0][a], tread[0][b], tread[1][b], tread[1][a]);
        // Inner side: sidewall, then the rim's lip; the outer side mirrored.
        mesh.Quad(Tyre, tread[0][b], tread[0][a], rim[0][a], rim[0][b]);
        mesh.Quad(Rim, rim[0][b], rim[0][a], disc[0][a], disc[0][b]);
        mesh.Quad(Tyre, tread[1][a], tread[1][b], rim[1][b], rim[1][a]);
        mesh.Quad(Rim, rim[1][a], rim[1][b], disc[1][b], disc[1][a]);
    }
    for (int side = 0; side < 2; ++side) {
        std::vector<Vec3> loop = disc[side];
        // The ring runs from +y to +z, which faces +x and suits the outer disc; the inner one is
        // reversed to face -x.
        if (side == 0) loop.assign(disc[0].rbegin(), disc[0].rend());
        mesh.Fan(Rim, loop);
    }
    mesh.EndShell();
    return mesh;
}
