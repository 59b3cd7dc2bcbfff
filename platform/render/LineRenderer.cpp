/*
 * Rebuilds the ribbon's mesh for a camera position, turning the points into world-space strip
 * points with blended width and colour.
 */
#include "platform/render/LineRenderer.h"

#include "platform/render/StripBuilder.h"
#include "platform/scene/Transform.h"

namespace Platform {

void LineRenderer::PrepareForView(Vec3 _cameraPosition) {
    std::vector<StripPoint> strip;
    // A loop visits the first point again at the end: 4 points give a count of 5, i = 4 wraps to
    // point 0, and t runs 0, 0.25, 0.5, 0.75, 1.
    std::size_t count = positions.size() + (loop && !positions.empty() ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
        Vec3 p = positions[i % positions.size()];
        if (!useWorldSpace) p = transform().TransformPoint(p);
        float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
        strip.push_back({p, startWidth + (endWidth - startWidth) * t, Lerp(startColor, endColor, t)});
    }
    StripBuilder::Build(*m_mesh, strip, _cameraPosition);
}

} // namespace Platform
