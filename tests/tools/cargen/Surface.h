/*
 * Gives the car tests two geometry helpers that work on plain positions and need no engine.
 * SurfaceProblem welds corners by position, counts directed edges and sums a signed volume, then
 * returns the first fault it meets as text. TriangleDistance finds which part of a triangle is
 * nearest to a point, a corner, an edge or the inside, and measures to that.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/base/Vec3.h"

namespace CargenTest {

using Platform::Vec3;

// What is wrong with a triangle surface as a closed, consistently wound
// shell enclosing a positive volume; empty when nothing is. Corners at the
// same position count as one.
inline std::string SurfaceProblem(const std::vector<Vec3>& _positions, const std::vector<int32_t>& _triangles) {
    // Each new position gets the next number and a repeated one gets the number it already has:
    // positions A, B, A weld to 0, 1, 0. Only exactly equal coordinates weld, since there is no
    // tolerance.
    std::map<std::tuple<float, float, float>, int32_t> welded;
    std::vector<int32_t> weld;
    for (const Vec3& p : _positions)
        weld.push_back(
            welded.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<int32_t>(welded.size())).first->second);
    // Edges are keyed by direction, so (a, b) and (b, a) are counted apart.
    std::map<std::pair<int32_t, int32_t>, int> edges;
    double volume = 0.0;
    for (std::size_t t = 0; t + 2 < _triangles.size(); t += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const int32_t a = _triangles[t + k], b = _triangles[t + (k + 1) % 3];
            if (a < 0 || b < 0 || static_cast<std::size_t>(a) >= _positions.size() ||
                static_cast<std::size_t>(b) >= _positions.size())
                return "a corner index out of range";
            // Counted on welded corners, so two faces that keep separate vertices along a shared
            // edge still meet there.
            ++edges[{weld[static_cast<std::size_t>(a)], weld[static_cast<std::size_t>(b)]}];
        }
        const Vec3 a = _positions[static_cast<std::size_t>(_triangles[t])];
        const Vec3 b = _positions[static_cast<std::size_t>(_triangles[t + 1])];
        const Vec3 c = _positions[static_cast<std::size_t>(_triangles[t + 2])];
        // The signed volume of the tetrahedron from the origin to this triangle. Over a closed
        // surface the parts outside the shell cancel, leaving its volume, positive when the faces
        // look outwards.
        volume += static_cast<double>(Dot(a, Cross(b, c))) / 6.0;
    }
    for (const auto& [edge, count] : edges) {
        // Neighbours wound alike run along their shared edge in opposite directions. A count of 2
        // therefore means a flipped or extra triangle, and a missing reverse means a hole.
        if (count != 1) return "an edge runs the same way in " + std::to_string(count) + " triangles";
        if (!edges.count({edge.second, edge.first})) return "an edge has no triangle on its other side";
    }
    // Written as a negation so that a NaN volume fails too; an empty triangle list ends here with
    // a volume of 0.
    if (!(volume > 0.0)) return "the surface encloses no positive volume";
    return "";
}

// The distance from a point to a triangle.
inline float TriangleDistance(Vec3 _p, Vec3 _a, Vec3 _b, Vec3 _c) {
    const Vec3 ab = _b - _a, ac = _c - _a, ap = _p - _a;
    // The dot products place the point along ab and ac as seen from each corner. Corners and edges
    // are ruled out one after another, so each test may assume the earlier ones failed.
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return Distance(_p, _a);
    const Vec3 bp = _p - _b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return Distance(_p, _b);
    const float vc = d1 * d4 - d3 * d2;
    // Beyond edge ab: the ratio is how far along it the nearest point lies. With a (0,0,0), b
    // (2,0,0), c (0,2,0) and p (1,-1,0), d1 is 2 and d3 is -2, so the ratio is 0.5 and the
    // distance 1.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return Distance(_p, _a + ab * (d1 / (d1 - d3)));
    const Vec3 cp = _p - _c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return Distance(_p, _c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return Distance(_p, _a + ac * (d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return Distance(_p, _b + (_c - _b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    // The point lies over the inside, so va, vb and vc, divided by their sum, are the weights of
    // the corners at the nearest point.
    const float denom = 1.0f / (va + vb + vc);
    return Distance(_p, _a + ab * (vb * denom) + ac * (vc * denom));
}

} // namespace CargenTest
