/*
 * Lays timed points behind a moving object and turns them into a camera-facing strip. LateUpdate
 * drops and adds points, while PrepareForView rewrites the one mesh from them, so the mesh fits
 * the camera position given last.
 */
#include "platform/render/TrailRenderer.h"

#include <algorithm>

#include "platform/render/StripBuilder.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Platform {

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    if (!m_mesh) {
        m_mesh = std::make_shared<Mesh>("Trail");
        m_mesh->MarkDynamic();
    }
    // Without this, a trail enabled again could stretch from where it was disabled to where it is
    // now.
    m_points.clear();
}

void TrailRenderer::LateUpdate() {
    float now = Time::time();
    std::erase_if(m_points, [&](const TimedPoint& _p) { return now - _p.time >= time; });
    if (!emitting) return;
    Vec3 here = transform().position();
    if (m_points.empty() || Distance(m_points.back().position, here) >= minVertexDistance) {
        m_points.push_back({here, now});
    }
}

void TrailRenderer::PrepareForView(Vec3 _cameraPosition) {
    std::vector<StripPoint> strip;
    float now = Time::time();
    auto add = [&](Vec3 _position, float _laid) {
        // With time 5, a point laid 2 seconds ago gets t = 0.4, so the default width is 0.6. A
        // time of 0 skips the division.
        float t = time > 0.0f ? std::clamp((now - _laid) / time, 0.0f, 1.0f) : 1.0f;
        strip.push_back({_position, startWidth + (endWidth - startWidth) * t, Lerp(startColor, endColor, t)});
    };
    // Newest first, so the ribbon starts at the object even between laid points.
    if (emitting) add(transform().position(), now);
    for (auto point = m_points.rbegin(); point != m_points.rend(); ++point) add(point->position, point->time);
    StripBuilder::Build(*m_mesh, strip, _cameraPosition);
}

} // namespace Platform
