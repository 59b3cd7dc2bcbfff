#pragma once

#include <span>

#include "platform/base/Color.h"
#include "platform/base/Mesh.h"
#include "platform/base/Vec3.h"

namespace Platform {

// One point of a ribbon: where it runs (world), how wide and what colour it is there.
struct StripPoint {
    Vec3 position;
    float width;
    Color color;
};

// Builds the ribbon of trails and line renderers: two vertices per point, turned
// to face a camera position, with texture coordinates running 0..1 along the
// ribbon (x) and across it (y), and vertex colours.
class StripBuilder {
public:
    // Replaces _mesh's contents; fewer than two points leave it empty.
    static void Build(Mesh& _mesh, std::span<const StripPoint> _points, Vec3 _cameraPosition);
};

} // namespace Platform
