#pragma once

#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Vec3.h"

namespace Platform {

// Lines drawn for one frame, for tools and debugging (the physics world's
// debug lines come through here): added during the frame, drawn with vertex
// colours at its end, then forgotten.
class DebugDraw {
public:
    struct Line {
        Vec3 start;
        Vec3 end;
        Color color;
    };

    static void DrawLine(Vec3 _start, Vec3 _end, Color _color);
    static const std::vector<Line>& lines();
    static void Clear();
};

} // namespace Platform
