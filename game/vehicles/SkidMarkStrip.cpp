/*
 * Keeps the points of one tyre mark and turns them into a ribbon mesh. AddPoint converts each
 * point to the strip's space and marks the strip dirty; LateUpdate drops expired points, rebuilds
 * the mesh if something visible changed, and destroys the object once no points remain. Rebuild
 * fills scratch arrays shared by all strips, so rebuilds must run one after another.
 */
#include "game/vehicles/SkidMarkStrip.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Color.h"
#include "platform/base/Scalar.h"
#include "platform/render/MeshFilter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

namespace Bentfold::Vehicles {

using Platform::Vec3;

Platform::MeshArrays SkidMarkStrip::s_scratch;

void SkidMarkStrip::Awake() {
    m_mesh = std::make_shared<Platform::Mesh>("SkidMark");
    m_mesh->MarkDynamic();
    Platform::MeshFilter* filter = gameObject().GetComponent<Platform::MeshFilter>();
    if (!filter) filter = &gameObject().AddComponent<Platform::MeshFilter>();
    filter->setSharedMesh(m_mesh);
}

void SkidMarkStrip::OnDestroy() {
    // Clears the filter only if it still shows this strip's mesh, so a mesh set by other code
    // stays.
    if (Platform::MeshFilter* filter = gameObject().GetComponent<Platform::MeshFilter>();
        filter && filter->sharedMesh() == m_mesh)
        filter->setSharedMesh(nullptr);
    m_mesh.reset();
}

// Points must come in time order, since LateUpdate takes the front as the oldest and the back as
// the newest. The first point keeps scroll and stress at 0, so a mark starts transparent.
void SkidMarkStrip::AddPoint(Vec3 _position, Vec3 _normal, Vec3 _forward, Vec3 _velocity, float _angle) {
    const Platform::Transform& space = transform();
    Point point;
    point.position = space.InverseTransformPoint(_position);
    point.normal = space.InverseTransformDirection(_normal);
    point.forward = space.InverseTransformDirection(_forward);
    point.angle = _angle;
    if (!m_points.empty()) {
        const Point& previous = m_points.back();
        // The shortest signed difference, so 350 to 10 degrees counts as +20; a spin of more than
        // half a turn between points reads as the other way. A turn of 90 degrees adds 1 to
        // scroll.
        const float turn = Platform::DeltaAngle(previous.angle * Platform::Rad2Deg, _angle * Platform::Rad2Deg);
        point.scroll = previous.scroll + turn * (Platform::Pi / 180.0f) * 2.0f / Platform::Pi;
        // With a threshold of 3, the mark is invisible up to 3.3 m/s, reaches 0.45 at 15.8 and its
        // full 0.9 at 53.3.
        point.stress =
            std::sqrt(Platform::Clamp01((Platform::Length(_velocity) - 1.1f * speedThreshold) / 50.0f)) * 0.9f;
    }
    // The point stands for the end of the step being computed.
    point.time = Platform::Time::fixedTime() + Platform::Time::fixedDeltaTime();
    m_points.push_back(point);
    m_dirty = true;
}

void SkidMarkStrip::LateUpdate() {
    const float now = Platform::Time::time();
    if (!m_points.empty() && Expired(m_points.front(), now)) {
        const auto removed = std::erase_if(m_points, [&](const Point& _point) { return Expired(_point, now); });
        if (removed > 0) m_dirty = true;
    }
    if (!m_points.empty()) {
        // The mesh changes without new points in two cases: the newest point is still being
        // interpolated, or the oldest has begun to fade, 19 s after its time with the defaults.
        if (m_points.back().time > now) m_dirty = true;
        if (m_points.front().time + stayTime - fadeOutTime < now) m_dirty = true;
    }
    if (m_dirty) {
        Rebuild();
        m_dirty = false;
    }
    // A new strip therefore needs its first point before its first LateUpdate.
    if (m_points.empty()) Platform::Object::Destroy(&gameObject());
}

void SkidMarkStrip::Rebuild() {
    if (!m_mesh) return;
    s_scratch.positions.clear();
    s_scratch.normals.clear();
    s_scratch.uvs.clear();
    s_scratch.colors.clear();
    s_scratch.indices.clear();
    if (m_points.size() < 3) {
        m_mesh->Clear();
        return;
    }
    const float now = Platform::Time::time();
    // How far the frame is into the current physics step, 0 to 1.
    const float fraction = (now - Platform::Time::fixedTime()) / Platform::Time::fixedDeltaTime();
    const std::size_t count = m_points.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Point& point = m_points[i];
        const Point& previous = m_points[i > 0 ? i - 1 : 0];
        const Point& next = m_points[std::min(i + 1, count - 1)];
        Vec3 position = point.position;
        float scroll = point.scroll;
        Vec3 direction;
        if (i > 0) {
            direction = Platform::Normalized(point.position - previous.position);
            // Laid for the end of a step still running: drawn part way there.
            if (point.time > now) {
                position = Platform::Lerp(previous.position, point.position, fraction);
                scroll = previous.scroll + (point.scroll - previous.scroll) * fraction;
            }
        } else {
            direction = Platform::Normalized(next.position - point.position);
        }
        const Vec3 side = Platform::Normalized(Platform::Cross(direction, point.normal)) * (width / 2.0f);
        s_scratch.positions.push_back(position - side);
        s_scratch.positions.push_back(position + side);
        s_scratch.normals.push_back(point.normal);
        s_scratch.normals.push_back(point.normal);

        // Turns the texture with the wheel. Rolling along the strip gives u of 0 and 1 at the same
        // v; sliding sideways gives u of 0.5 on both edges and v half a unit either side of
        // scroll.
        const float along = Platform::Dot(point.forward, direction) / 2.0f;
        const float across = Platform::Length(Platform::Cross(point.forward, direction)) / 2.0f;
        s_scratch.uvs.push_back({0.5f - along, scroll + across});
        s_scratch.uvs.push_back({0.5f + along, scroll - across});

        // A point still ahead of now is clamped to 0, so the leading edge is transparent.
        const float fadeIn = i == 0 ? 1.0f : Platform::Clamp01((now - point.time) / FadeInTime);
        const float fadeOut = Platform::Clamp01((point.time + stayTime - now) / fadeOutTime);
        const Platform::Color color{1.0f, 1.0f, 1.0f, point.stress * fadeIn * fadeOut};
        s_scratch.colors.push_back(color);
        s_scratch.colors.push_back(color);

        if (i > 0) {
            const auto n = static_cast<uint32_t>(s_scratch.positions.size());
            // Joins the previous pair of vertices to the new one; for the first quad this is 0, 1,
            // 3 and 0, 3, 2.
            for (uint32_t index : {n - 4, n - 3, n - 1, n - 4, n - 1, n - 2}) s_scratch.indices.push_back(index);
        }
    }
    // Setting the positions recomputes the bounds.
    s_scratch.WriteTo(*m_mesh);
}

} // namespace Bentfold::Vehicles
