/*
 * Turns a line of points into a ribbon facing the camera. Each point gives a pair of vertices, one
 * to either side, and each point after the first adds two triangles joining its pair to the one
 * before.
 */
#include "platform/render/StripBuilder.h"

#include <vector>

#include "platform/render/MeshArrays.h"

namespace Platform {

void StripBuilder::Build(Mesh& _mesh, std::span<const StripPoint> _points, Vec3 _cameraPosition) {
    std::size_t count = _points.size();
    if (count < 2) {
        _mesh.Clear();
        return;
    }
    MeshArrays strip;
    std::vector<Vec3>& positions = strip.positions;
    positions.reserve(count * 2);
    Vec3 lastSide{0.0f, 1.0f, 0.0f};
    for (std::size_t i = 0; i < count; ++i) {
        const StripPoint& point = _points[i];
        // The direction comes from the neighbours on both sides, which smooths bends; an end point
        // stands in for its missing neighbour.
        Vec3 ahead = _points[i + 1 < count ? i + 1 : i].position;
        Vec3 behind = _points[i > 0 ? i - 1 : i].position;
        Vec3 along = Normalized(ahead - behind);
        Vec3 toCamera = Normalized(_cameraPosition - point.position);
        Vec3 side = Normalized(Cross(along, toCamera));
        // Points that coincide also end up here; the previous side keeps the ribbon's width.
        if (side == Vec3{0.0f, 0.0f, 0.0f}) side = lastSide; // looking straight along the ribbon
        lastSide = side;
        Vec3 half = side * (point.width * 0.5f);
        positions.push_back(point.position - half);
        positions.push_back(point.position + half);
        strip.normals.insert(strip.normals.end(), {toCamera, toCamera});
        strip.colors.insert(strip.colors.end(), {point.color, point.color});
        // count is at least 2 here, so the divisor is never 0; five points give 0, 0.25, 0.5, 0.75
        // and 1.
        float u = static_cast<float>(i) / static_cast<float>(count - 1);
        strip.uvs.insert(strip.uvs.end(), {Vec2{u, 0.0f}, Vec2{u, 1.0f}});
        // The first point has no pair to join to. For i = 2, left is 2 and the triangles are (2,
        // 3, 4) and (3, 5, 4).
        if (i == 0) continue;
        // Wound so that the face looks at the camera: (left, right, next left), (right, next right, next left).
        uint32_t left = static_cast<uint32_t>(2 * (i - 1));
        strip.indices.insert(strip.indices.end(), {left, left + 1, left + 2, left + 1, left + 3, left + 2});
    }
    strip.WriteTo(_mesh);
}

} // namespace Platform
