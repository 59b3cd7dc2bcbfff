/*
 * Checks PathTracker, which follows a position along a list of points, by running it through
 * tables of small paths whose answers can be worked out by hand. A tracker is built from a path, a
 * loop flag and a start index. Update then moves the index, and with it the lap, the fraction and
 * the distance, while Ahead and TurnAhead look further on from the index. Position matching and
 * headings are flat, in x and z, while Ahead measures its walk in three dimensions. The helpers
 * build straight, round and mostly distant paths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "features/scenarios/path/PathTracker.h"
#include "platform/base/Scalar.h"

using Bentfold::Scenarios::PathTracker;
using Platform::Vec3;

namespace {

// Points 1 m apart along +x.
std::vector<Vec3> Line(int _count) {
    std::vector<Vec3> path;
    for (int i = 0; i < _count; ++i) path.push_back({static_cast<float>(i), 0.0f, 0.0f});
    return path;
}

// _count points on a circle of _radius, counter-clockwise seen from above.
std::vector<Vec3> Circle(int _count, float _radius) {
    std::vector<Vec3> path;
    for (int i = 0; i < _count; ++i) {
        // Dividing by _count rather than _count - 1 keeps the last point one step short of the
        // first, so a loop closes with a segment of normal length. With 100 points on 50 m the
        // step is about 3.14 m.
        const float t = static_cast<float>(i) / static_cast<float>(_count) * 2.0f * Platform::Pi;
        path.push_back({std::cos(t) * _radius, 0.0f, std::sin(t) * _radius});
    }
    return path;
}

// Point 0 at 40 m from the origin, every other point 100 m away but one.
std::vector<Vec3> FarFrom(int _near, float _distance) {
    // 45 points leave room for a candidate at index 40, inside the 42-point window. Point 0 at 40
    // m makes a tracker standing at the origin count as far from its path.
    std::vector<Vec3> path(45, Vec3{0.0f, 0.0f, 100.0f});
    path[0] = {40.0f, 0.0f, 0.0f};
    path[static_cast<size_t>(_near)] = {0.0f, 0.0f, _distance};
    return path;
}

// One row: a tracker begins at start, takes the positions in order, and must finish on index and
// lap. Laps build up over several updates, so the positions have to stay in sequence.
struct UpdateCase {
    std::string name;
    std::vector<Vec3> path;
    bool loop;
    int start;
    // Positions fed one after the other.
    std::vector<Vec3> positions;
    int index;
    int lap;
};

} // namespace

TEST(PathTracker, UpdateSearchesForwardRefusesUnclearFarJumpsAndCountsLaps) {
    const std::vector<Vec3> loop = Circle(100, 50.0f);
    // The far rows compare a candidate with the 40 m to the current point: 35 m is refused and the
    // index stays at 0, 25 m is taken. Near the path the search stops 14 points on, so a position
    // at x = 20 gives 14 although point 20 fits exactly. A lap counts when the index wraps: 98 to
    // 2 gives one, and the long row wraps twice, from 99 to 5 and from 95 to 3.
    const std::vector<UpdateCase> cases = {
        {"the nearest point ahead", Line(30), false, 0, {{5.2f, 0.0f, 1.0f}}, 5, 0},
        {"the window is 14 points near the path", Line(30), false, 0, {{20.0f, 0.0f, 0.0f}}, 14, 0},
        {"the search only looks forward", Line(30), false, 10, {{3.0f, 0.0f, 0.0f}}, 10, 0},
        {"ties keep the earlier point", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, false, 0, {{2.0f, 0.0f, 0.0f}}, 1, 0},
        {"heights do not count", {{0, 0, 0}, {1, 40, 0}}, false, 0, {{1.0f, 0.0f, 0.0f}}, 1, 0},
        {"far away the window is 42 points", FarFrom(40, 25.0f), false, 0, {{0.0f, 0.0f, 0.0f}}, 40, 0},
        {"far away a candidate not clearly closer is refused",
         FarFrom(30, 35.0f),
         false,
         0,
         {{0.0f, 0.0f, 0.0f}},
         0,
         0},
        {"far away a clearly closer candidate is taken", FarFrom(30, 25.0f), false, 0, {{0.0f, 0.0f, 0.0f}}, 30, 0},
        {"an open path stops at its end", Line(10), false, 5, {{12.0f, 0.0f, 0.0f}}, 9, 0},
        {"crossing the loop's start counts a lap", loop, true, 98, {loop[2]}, 2, 1},
        {"a short way on counts no lap", loop, true, 40, {loop[45]}, 45, 0},
        {"two rounds count two laps",
         loop,
         true,
         0,
         {loop[10], loop[20], loop[30], loop[40], loop[50], loop[60], loop[70], loop[80], loop[90], loop[99], loop[5],
          loop[15], loop[25], loop[35], loop[45], loop[55], loop[65], loop[75], loop[85], loop[95], loop[3]},
         3,
         2},
        {"an open path counts no laps", Line(30), false, 28, {{0.0f, 0.0f, 0.0f}}, 28, 0},
    };
    for (const UpdateCase& c : cases) {
        PathTracker tracker(c.path, c.loop, c.start);
        for (const Vec3& p : c.positions) tracker.Update(p);
        EXPECT_EQ(tracker.index(), c.index) << c.name;
        EXPECT_EQ(tracker.lap(), c.lap) << c.name;
        const Vec3 point = c.path[static_cast<size_t>(tracker.index())];
        // Flat gives a squared distance, hence the root. The expected value is the distance to the
        // tracked point and not to the nearest spot on a segment: (5.2, 0, 1) is sqrt(0.04 + 1),
        // about 1.02 m, from point 5.
        EXPECT_NEAR(tracker.distanceToPath(), std::sqrt(PathTracker::Flat(c.positions.back(), point)), 1e-4f) << c.name;
    }
}

TEST(PathTracker, FractionProgressAndTheEndOfAnOpenPath) {
    const std::vector<Vec3> path = Line(10);
    PathTracker tracker(path, false, 0);
    // The position is projected onto the segment from point 3 to point 4, so neither the height of
    // 5 nor the 0.4 m to the side changes the fraction of 0.25. Progress is the index plus that
    // fraction.
    tracker.Update({3.25f, 5.0f, 0.4f});
    EXPECT_EQ(tracker.index(), 3);
    EXPECT_FLOAT_EQ(tracker.fraction(), 0.25f);
    EXPECT_FLOAT_EQ(tracker.progress(), 3.25f);
    EXPECT_FALSE(tracker.atEnd());
    // Behind the point the fraction is held at 0.
    tracker.Update({2.9f, 0.0f, 0.0f});
    EXPECT_EQ(tracker.fraction(), 0.0f);
    // Point 9 is the last one and starts no segment, so the 0.5 m beyond it adds no fraction.
    tracker.Update({9.5f, 0.0f, 0.0f});
    EXPECT_EQ(tracker.index(), 9);
    EXPECT_TRUE(tracker.atEnd());
    EXPECT_EQ(tracker.fraction(), 0.0f) << "the end has no segment";

    const std::vector<Vec3> loop = Circle(10, 5.0f);
    PathTracker looped(loop, true, 9);
    // Reset takes the index and then the lap. Progress counts whole rounds in points: 2 laps of 10
    // points plus index 9 makes 29.
    looped.Reset(9, 2);
    EXPECT_FALSE(looped.atEnd());
    EXPECT_FLOAT_EQ(looped.progress(), 29.0f);
}

// Ahead returns the spot reached after walking a distance from the current point, and through its
// second argument the index of the point that ends the segment it stopped on. With no distance to
// walk, that is the current index itself.
TEST(PathTracker, AheadWalksTheSegmentsInThreeDimensions) {
    struct Case {
        std::string name;
        std::vector<Vec3> path;
        bool loop;
        int start;
        float distance;
        Vec3 point;
        int aheadIndex;
    };
    // The 3D row spends 5 m on the 3-4-5 first segment and the other 5 m along z, from 4 to 9. On
    // the 4 m square one round is 16 m, so a walk of 22 m leaves 6: one whole side, then 2 m up
    // the next, at (4, 0, 2). The last two rows hold zero-length segments: a loop without any
    // length must still end its walk, while a loop with some length must get past them.
    const std::vector<Case> cases = {
        {"within the first segment", Line(5), false, 0, 0.25f, {0.25f, 0, 0}, 1},
        {"across segments", Line(5), false, 1, 2.5f, {3.5f, 0, 0}, 4},
        {"nothing to walk", Line(5), false, 2, 0.0f, {2, 0, 0}, 2},
        {"the end of an open path gives its last point", Line(5), false, 1, 50.0f, {4, 0, 0}, 4},
        {"segments are measured in 3D", {{0, 0, 0}, {0, 3, 4}, {0, 3, 14}}, false, 0, 10.0f, {0, 3, 9}, 2},
        {"a loop wraps round", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true, 3, 6.0f, {2, 0, 0}, 1},
        {"a long walk goes round a loop more than once",
         {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}},
         true,
         0,
         22.0f,
         {4, 0, 2},
         2},
        {"a loop of one spot ends after one round", {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, true, 1, 5.0f, {1, 0, 1}, 1},
        {"a coincident stretch is walked over",
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {2, 0, 0}},
         true,
         0,
         1.0f,
         {1, 0, 0},
         3},
    };
    for (const Case& c : cases) {
        PathTracker tracker(c.path, c.loop, c.start);
        // Starts at an index no path has, so a call that leaves it unset fails the check below.
        int ahead = -1;
        const Vec3 p = tracker.Ahead(c.distance, ahead);
        EXPECT_NEAR(p.x, c.point.x, 1e-5f) << c.name;
        EXPECT_NEAR(p.y, c.point.y, 1e-5f) << c.name;
        EXPECT_NEAR(p.z, c.point.z, 1e-5f) << c.name;
        EXPECT_EQ(ahead, c.aheadIndex) << c.name;
    }
}

// TurnAhead gives, in degrees, how far the path's heading turns from the current point within a
// distance. Direction gives the heading at a point as a flat vector of length 1.
TEST(PathTracker, DirectionAndTurnAhead) {
    const std::vector<Vec3> square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    struct Case {
        std::string name;
        std::vector<Vec3> path;
        bool loop;
        int start;
        float distance;
        float degrees;
    };
    // The square starts along +x. Its heading at point 1 is +z, a turn of 90 degrees, and at point
    // 2 it is -x, a turn of 180, which a look of 25 m reaches after two sides of 10 m. A look of 5
    // m still reports 90, since the walk takes in at least the next point.
    const std::vector<Case> cases = {
        {"fewer than 3 points never turn", {{0, 0, 0}, {0, 0, 10}}, false, 0, 100.0f, 0.0f},
        {"a straight line", Line(10), false, 0, 100.0f, 0.0f},
        {"the corner within reach", square, true, 0, 10.0f, 90.0f},
        {"the corner out of reach", square, false, 0, 5.0f, 90.0f},
        {"half way round a loop", square, true, 0, 25.0f, 180.0f},
        {"an open path ends its walk", {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, false, 1, 100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        PathTracker tracker(c.path, c.loop, c.start);
        EXPECT_NEAR(tracker.TurnAhead(c.distance), c.degrees, 1e-3f) << c.name;
    }
    // The first reached point is one segment on, so a short look reaches the next corner only.
    PathTracker looked(square, false, 0);
    EXPECT_NEAR(looked.TurnAhead(0.5f), 90.0f, 1e-3f);

    // The same four points give two headings at index 3: as an open path the segment from point 2
    // is reused, along -x, and as a loop the closing segment to point 0 counts, along -z.
    PathTracker tracker(square, false, 0);
    const Vec3 last = tracker.Direction(3);
    EXPECT_FLOAT_EQ(last.x, -1.0f) << "an open path's last point takes the segment before it";
    PathTracker loop(square, true, 0);
    const Vec3 closing = loop.Direction(3);
    EXPECT_FLOAT_EQ(closing.z, -1.0f) << "a loop's last point heads back to its first";
    // Seen flat, this segment has no length and cannot be normalised, so +z stands in for its
    // heading. This call uses the static form, which takes the path itself.
    const std::vector<Vec3> upright = {{0, 0, 0}, {0, 10, 0}};
    const Vec3 ahead = PathTracker::Direction(upright, false, 0);
    EXPECT_EQ(ahead.z, 1.0f) << "a vertical segment heads straight ahead";
}
