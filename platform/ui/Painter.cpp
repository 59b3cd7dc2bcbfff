#include "platform/ui/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Ui {

namespace {

// Arcs are cut into chords that stray at most this far (panel units) from the true curve.
constexpr float ArcTolerance = 0.05f;
constexpr int MaxArcSegments = 256;

// The left-hand normal of a direction (y down: a quarter turn counter-clockwise on screen).
Vec2 Normal(Vec2 _direction) { return {_direction.y, -_direction.x}; }

void Triangle(std::vector<Vec2>& _out, Vec2 _a, Vec2 _b, Vec2 _c) {
    _out.push_back(_a);
    _out.push_back(_b);
    _out.push_back(_c);
}

void Quad(std::vector<Vec2>& _out, Vec2 _a, Vec2 _b, Vec2 _c, Vec2 _d) {
    Triangle(_out, _a, _b, _c);
    Triangle(_out, _a, _c, _d);
}

int ArcSegments(float _radius, float _sweepRadians) {
    if (_radius <= ArcTolerance) return 1;
    const float step = 2.0f * std::acos(std::max(-1.0f, 1.0f - ArcTolerance / _radius));
    const int count = static_cast<int>(std::ceil(std::abs(_sweepRadians) / std::max(step, 1e-3f)));
    return std::clamp(count, 1, MaxArcSegments);
}

// A half disc at `_end` bulging along `_direction`.
void RoundCap(std::vector<Vec2>& _out, Vec2 _end, Vec2 _direction, float _half) {
    const Vec2 normal = Normal(_direction);
    const int segments = std::max(ArcSegments(_half, std::numbers::pi_v<float>), 4);
    Vec2 previous = (_end + (normal * _half));
    for (int i = 1; i <= segments; ++i) {
        const float angle = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        const Vec2 point = (_end + ((normal * _half * std::cos(angle)) + (_direction * _half * std::sin(angle))));
        Triangle(_out, _end, previous, point);
        previous = point;
    }
}

} // namespace

void Painter::BeginPath() { m_path.clear(); }

Painter::SubPath& Painter::Current() {
    // A line without a sub-path starts one; after a close, the next one starts at the closed one's start.
    if (m_path.empty()) {
        m_path.push_back({});
    } else if (m_path.back().closed) {
        const std::vector<Vec2>& closed = m_path.back().points;
        const Vec2 start = closed.empty() ? Vec2{0.0f, 0.0f} : closed.front();
        m_path.push_back({{start}, false});
    }
    return m_path.back();
}

void Painter::MoveTo(Vec2 _point) { m_path.push_back({{_point}, false}); }

void Painter::LineTo(Vec2 _point) {
    SubPath& path = Current();
    if (!path.points.empty() && path.points.back() == _point) return;
    path.points.push_back(_point);
}

void Painter::Arc(Vec2 _center, float _radius, float _startDegrees, float _endDegrees) {
    float sweep = _endDegrees - _startDegrees;
    if (sweep < 0.0f) sweep += 360.0f * std::ceil(-sweep / 360.0f);
    sweep = std::min(sweep, 360.0f);
    const float radius = std::max(_radius, 0.0f);
    const float start = _startDegrees * std::numbers::pi_v<float> / 180.0f;
    const float sweepRadians = sweep * std::numbers::pi_v<float> / 180.0f;
    const int segments = ArcSegments(radius, sweepRadians);
    for (int i = 0; i <= segments; ++i) {
        const float angle = start + sweepRadians * static_cast<float>(i) / static_cast<float>(segments);
        const Vec2 point{_center.x + radius * std::cos(angle), _center.y + radius * std::sin(angle)};
        if (i == 0 && (m_path.empty() || m_path.back().closed)) {
            MoveTo(point);
        } else {
            LineTo(point);
        }
    }
}

void Painter::ClosePath() {
    if (m_path.empty() || m_path.back().closed) return;
    SubPath& path = m_path.back();
    // A last point on top of the first adds nothing but a zero-length side.
    if (path.points.size() > 1 && path.points.back() == path.points.front()) path.points.pop_back();
    path.closed = true;
}

void Painter::Fill() {
    PaintShape shape{Coverage::NonZero, fillColor, {}};
    for (const SubPath& path : m_path) {
        // A fan from the first point: each triangle counts +1 or -1 by its turn, so the windings
        // of the whole path add up wherever it covers.
        for (std::size_t i = 1; i + 1 < path.points.size(); ++i) {
            Triangle(shape.triangles, path.points[0], path.points[i], path.points[i + 1]);
        }
    }
    if (!shape.triangles.empty()) m_shapes.push_back(std::move(shape));
}

void Painter::Stroke() {
    if (!(lineWidth > 0.0f)) return;
    PaintShape shape{Coverage::Union, strokeColor, {}};
    for (const SubPath& path : m_path) StrokeSubPath(path, shape.triangles);
    if (!shape.triangles.empty()) m_shapes.push_back(std::move(shape));
}

void Painter::StrokeSubPath(const SubPath& _path, std::vector<Vec2>& _out) const {
    const float half = lineWidth * 0.5f;
    const std::vector<Vec2>& points = _path.points;
    const std::size_t count = points.size();
    if (count < 2) {
        // A lone point draws a dot with round caps, nothing otherwise.
        if (count == 1 && lineCap == LineCap::Round) {
            RoundCap(_out, points[0], {1.0f, 0.0f}, half);
            RoundCap(_out, points[0], {-1.0f, 0.0f}, half);
        }
        return;
    }
    const bool closed = _path.closed && count > 2;
    const std::size_t segments = closed ? count : count - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % count];
        const Vec2 offset = (Normal(Normalized((b - a))) * half);
        Quad(_out, (a + offset), (b + offset), (b - offset), (a - offset));
    }
    // Joins: fill the wedge on the outer side of each corner.
    const std::size_t firstCorner = closed ? 0 : 1;
    const std::size_t lastCorner = closed ? count : count - 1;
    for (std::size_t i = firstCorner; i < lastCorner; ++i) {
        const Vec2 corner = points[i];
        const Vec2 in = Normalized((corner - points[(i + count - 1) % count]));
        const Vec2 out = Normalized((points[(i + 1) % count] - corner));
        const float turn = in.x * out.y - in.y * out.x;                             // > 0: turning clockwise on screen
        if (std::abs(turn) < 1e-6f && in.x * out.x + in.y * out.y > 0.0f) continue; // straight on
        // The outer side is to the left of a clockwise turn.
        const float side = turn > 0.0f ? 1.0f : -1.0f;
        const Vec2 fromIn = (corner + (Normal(in) * half * side));
        const Vec2 fromOut = (corner + (Normal(out) * half * side));
        const Vec2 bisector = Normalized((Normal(in) + Normal(out)));
        const float cosine = bisector.x * Normal(in).x + bisector.y * Normal(in).y;
        const bool mitre = lineJoin == LineJoin::Miter && cosine > 1.0f / MiterLimit;
        if (mitre) {
            const Vec2 tip = (corner + (bisector * half * side / cosine));
            Triangle(_out, corner, fromIn, tip);
            Triangle(_out, corner, tip, fromOut);
        } else {
            Triangle(_out, corner, fromIn, fromOut);
        }
    }
    if (!closed && lineCap == LineCap::Round) {
        RoundCap(_out, points[count - 1], Normalized((points[count - 1] - points[count - 2])), half);
        RoundCap(_out, points[0], Normalized((points[0] - points[1])), half);
    }
}

void Painter::Clear() {
    m_path.clear();
    m_shapes.clear();
}

} // namespace Platform::Ui
