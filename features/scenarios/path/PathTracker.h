#pragma once

#include <cstdint>
#include <span>

#include "platform/base/Vec3.h"

namespace Bentfold::Scenarios {

// Follows one car along a stage path: the point it is at, the laps it has
// completed on a looped path, how far it is from the path. Distances are
// horizontal unless said otherwise. The path is shared, not copied: it must
// outlive the tracker (the stage data does).
class PathTracker {
public:
    // Points searched ahead per update.
    static constexpr int Window = 14;
    // The window far from the path (squared distance above FarSquared).
    static constexpr int FarWindow = 42;
    static constexpr float FarSquared = 900.0f;

    PathTracker() = default;
    PathTracker(std::span<const Platform::Vec3> _path, bool _loop, int _start);

    void Reset(int _index, int _lap);
    // Moves the tracker forward to the point nearest _position within the window.
    void Update(Platform::Vec3 _position);
    // The point _distance ahead along the path (3D lengths), and the index of
    // the point the walk reached. A looped path whose points coincide ends the
    // walk after one round.
    Platform::Vec3 Ahead(float _distance, int& _aheadIndex) const;
    Platform::Vec3 Ahead(float _distance) const;
    // Horizontal unit heading of the path at point _i.
    Platform::Vec3 Direction(int _i) const { return Direction(m_path, m_loop, _i); }
    // The largest angle, degrees, between the heading here and the heading at
    // each point within _distance ahead; 0 for fewer than 3 points.
    float TurnAhead(float _distance) const;

    // The path's heading at point _i: towards the next point (wrapping on a
    // loop; the last point of an open path uses the segment before it), with
    // the vertical part dropped; straight ahead (+z) on a segment without length.
    static Platform::Vec3 Direction(std::span<const Platform::Vec3> _path, bool _loop, int _i);
    // Squared horizontal distance.
    static float Flat(Platform::Vec3 _a, Platform::Vec3 _b);

    int index() const { return m_index; }
    int lap() const { return m_lap; }
    // Metres from the car to point index, horizontally.
    float distanceToPath() const { return m_distanceToPath; }
    int count() const { return static_cast<int>(m_path.size()); }
    bool loop() const { return m_loop; }
    bool atEnd() const { return !m_loop && m_index >= count() - 1; }
    float progress() const { return static_cast<float>(m_index + m_lap * count()) + m_fraction; }
    // 0..1 along the segment from point index to the next.
    float fraction() const { return m_fraction; }

private:
    // The point after _i: wraps on a loop, stays at the end of an open path.
    int Next(int _i) const;

    std::span<const Platform::Vec3> m_path;
    bool m_loop = false;
    int m_index = 0;
    int m_lap = 0;
    float m_distanceToPath = 0.0f;
    float m_fraction = 0.0f;
};

} // namespace Bentfold::Scenarios
