/*
 * Follows a position along a polyline of points, open or looped, and answers questions about the
 * path in front of it. Update moves the current index, counts laps, and stores the distance to the
 * path and the fraction along the current segment. Ahead and TurnAhead start from that index, so
 * their answers are only as fresh as the last Update or Reset. Nearness and headings ignore
 * height, while distances walked along the path include it.
 */
#include "features/scenarios/path/PathTracker.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Scalar.h"

namespace Bentfold::Scenarios {

namespace {

Platform::Vec3 Horizontal(Platform::Vec3 _v) { return {_v.x, 0.0f, _v.z}; }

} // namespace

PathTracker::PathTracker(std::span<const Platform::Vec3> _path, bool _loop, int _start)
    : m_path(_path), m_loop(_loop), m_index(_start) {}

void PathTracker::Reset(int _index, int _lap) {
    m_index = _index;
    m_lap = _lap;
}

// On an open path the last point is its own successor; the walks below take an unchanged index as
// the end of the path.
int PathTracker::Next(int _i) const {
    const int next = _i + 1;
    if (next < count()) return next;
    return m_loop ? 0 : _i;
}

// Squared horizontal distance, so thresholds compared with it must be squared too.
float PathTracker::Flat(Platform::Vec3 _a, Platform::Vec3 _b) {
    const float dx = _a.x - _b.x, dz = _a.z - _b.z;
    return dx * dx + dz * dz;
}

void PathTracker::Update(Platform::Vec3 _position) {
    const int n = count();
    if (n == 0) return;
    // An index set out of range (Reset) is brought back before it is read.
    m_index = std::clamp(m_index, 0, n - 1);
    const float a = Flat(_position, m_path[m_index]);
    int best = m_index;
    float b = a;
    // The search only looks forward, so a nearer point behind is not picked up; being far off the
    // path changes how many points are tried.
    const int window = a > FarSquared ? FarWindow : Window;
    for (int k = 1; k <= window; ++k) {
        int j = m_index + k;
        if (j >= n) {
            if (!m_loop) break;
            j -= n;
            // A window longer than the loop comes round to points already seen.
            if (j >= n) break;
        }
        const float d = Flat(_position, m_path[j]);
        // The strict comparison keeps the earlier point on a tie.
        if (d < b) {
            b = d;
            best = j;
        }
    }
    // Far from the path, a candidate that is not clearly closer is ignored.
    if (best != m_index && b > a * 0.5f && b > FarSquared) best = m_index;
    // Since the search runs forward, a lower index means the loop's end was crossed: with 20
    // points, going from 18 to 1 drops 17, more than 10, and counts a lap.
    if (m_loop && m_index - best > n / 2) m_lap += 1;
    m_index = best;
    m_distanceToPath = std::sqrt(Flat(_position, m_path[m_index]));

    const Platform::Vec3 s = Horizontal(m_path[Next(m_index)] - m_path[m_index]);
    const float s2 = Platform::LengthSquared(s);
    // Projects the position onto the segment, clamped to its ends. Segments shorter than 0.1,
    // including the empty one at an open path's end, give 0 and avoid dividing by almost nothing.
    m_fraction = s2 > 0.01f ? Platform::Clamp01(Platform::Dot(Horizontal(_position - m_path[m_index]), s) / s2) : 0.0f;
}

// Measures from the current point, not from the fraction along its segment. With points 10 apart,
// a distance of 25 passes two points and returns the middle of the third segment, with that
// segment's end as the index.
Platform::Vec3 PathTracker::Ahead(float _distance, int& _aheadIndex) const {
    const int n = count();
    if (n == 0) {
        _aheadIndex = 0;
        return {0.0f, 0.0f, 0.0f};
    }
    int i = std::clamp(m_index, 0, n - 1);
    float remaining = _distance;
    // Each round of the loop must cover some length, or the walk would never end.
    float roundLength = 0.0f;
    int roundSteps = 0;
    while (true) {
        if (remaining <= 0.0f) break;
        const int j = Next(i);
        if (j == i) break;
        const float length = Platform::Length(m_path[j] - m_path[i]);
        if (remaining <= length) {
            _aheadIndex = j;
            return Platform::Lerp(m_path[i], m_path[j], Platform::Clamp01(remaining / std::max(length, 0.001f)));
        }
        remaining -= length;
        roundLength += length;
        i = j;
        if (++roundSteps == n) {
            if (roundLength < 0.001f) break;
            roundLength = 0.0f;
            roundSteps = 0;
        }
    }
    _aheadIndex = i;
    return m_path[i];
}

Platform::Vec3 PathTracker::Ahead(float _distance) const {
    int ignored = 0;
    return Ahead(_distance, ignored);
}

Platform::Vec3 PathTracker::Direction(std::span<const Platform::Vec3> _path, bool _loop, int _i) {
    const int n = static_cast<int>(_path.size());
    if (n == 0) return {0.0f, 0.0f, 1.0f};
    int i = std::clamp(_i, 0, n - 1);
    int j = i + 1;
    if (j >= n) {
        if (_loop) {
            j = 0;
        } else {
            // The last point of an open path has no outgoing segment, so it takes the heading of
            // the incoming one.
            j = i;
            i = std::max(0, i - 1);
        }
    }
    const Platform::Vec3 d = Horizontal(_path[j] - _path[i]);
    if (Platform::LengthSquared(d) > 1e-4f) return Platform::Normalized(d);
    return {0.0f, 0.0f, 1.0f};
}

float PathTracker::TurnAhead(float _distance) const {
    const int n = count();
    if (n < 3) return 0.0f;
    const int start = std::clamp(m_index, 0, n - 1);
    const Platform::Vec3 here = Direction(start);
    float largest = 0.0f;
    float walked = 0.0f;
    int i = start;
    // One round of a loop reaches every point there is.
    for (int steps = 0; steps < n && walked < _distance; ++steps) {
        const int j = Next(i);
        if (j == i) break;
        walked += Platform::Length(m_path[j] - m_path[i]);
        i = j;
        const float cosine = std::clamp(Platform::Dot(here, Direction(i)), -1.0f, 1.0f);
        // Keeps the widest angle from the starting heading, not a sum: headings 20, 45 and 10
        // degrees off give 45.
        largest = std::max(largest, std::acos(cosine) * Platform::Rad2Deg);
    }
    return largest;
}

} // namespace Bentfold::Scenarios
