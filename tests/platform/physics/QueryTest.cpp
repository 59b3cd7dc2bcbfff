/*
 * Tests rays, rays that collect all their hits, and sphere sweeps against the collider kinds, then
 * against a stack of boxes, a body of several colliders, terrains and malformed input. A table of
 * cases drives one parameterised test, and each case carries a function that builds its collider
 * when that test runs. The other tests set up fixed scenes, some of which change between queries
 * without a step, because a query has to see the current state. Expected points and distances
 * follow from the shapes' sizes, within a few millimetres.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "../ExpectMaths.h"
#include "PhysicsScene.h"
#include "platform/base/Log.h"

using namespace Platform;
using namespace PhysicsTest;
using PlatformTest::ExpectNear;

namespace {

// One collider, one ray (and a sphere of radius 0.25 swept the same way) and where
// they meet it. Meeting a face square on, the sphere touches where the ray does, a
// radius earlier.
struct QueryCase {
    std::string name;
    // A function and not a collider, because the cases are made before any test has its fixture
    // and scene.
    Collider& (*build)();
    Vec3 origin;
    Vec3 direction;
    Vec3 point;
    Vec3 normal;
    float distance;
    // Left empty, the test uses the ray's own point and its distance less SweepRadius, which holds
    // where the ray runs along the surface normal. A tilted surface needs its own values.
    std::optional<Vec3> sweepPoint = std::nullopt;
    std::optional<float> sweepDistance = std::nullopt;
};

// googletest finds this overload through the type's namespace and shows the case's name in a
// failure instead of raw bytes.
void PrintTo(const QueryCase& _case, std::ostream* _out) { *_out << _case.name; }

constexpr float SweepRadius = 0.25f;

template <class T> T& Make(const char* _name) { return GameObject::Create(_name).AddComponent<T>(); }

Collider& MakeBox() {
    auto& box = Make<BoxCollider>("box");
    box.setSize({2.0f, 2.0f, 2.0f});
    return box;
}

Collider& MakeScaledBox() {
    auto& box = Make<BoxCollider>("box");
    // The object's scale stretches the offset as well as the box: the centre goes to y = 2 and the
    // half height to 1, so the top is at 3.
    box.setCenter({0.0f, 1.0f, 0.0f});
    box.transform().localScale = {1.0f, 2.0f, 1.0f};
    return box;
}

Collider& MakeTurnedBox() {
    auto& box = Make<BoxCollider>("box");
    box.transform().localRotation = Quat::Euler(0.0f, 0.0f, 90.0f);
    // Turned, half of the 4 m puts the top at y = 2; unturned it would be at 0.5.
    box.setSize({4.0f, 1.0f, 1.0f}); // its x axis now points up
    return box;
}

Collider& MakeSphere() {
    auto& sphere = Make<SphereCollider>("sphere");
    sphere.setRadius(1.5f);
    return sphere;
}

// The direction is a template argument so that each variant is a plain function without
// parameters, as QueryCase::build needs. The height of 3 includes the round ends, so the tips are
// 1.5 m from the centre.
template <int Direction> Collider& MakeCapsule() {
    auto& capsule = Make<CapsuleCollider>("capsule");
    capsule.setRadius(0.5f);
    capsule.setHeight(3.0f);
    capsule.setDirection(Direction);
    return capsule;
}

// The corners of a 2 m cube and a point inside, which the hull leaves out.
Collider& MakeHull() {
    auto& mesh = Make<MeshCollider>("hull");
    std::vector<Vec3> vertices;
    // The three bits of i choose the signs of x, y and z: i = 5 is binary 101 and gives (1, -1,
    // 1).
    for (int i = 0; i < 8; ++i) vertices.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    vertices.push_back({0.0f, 0.0f, 0.0f});
    // With no indices there are no triangles, so the surface that the rays meet has to come from
    // the hull around the vertices.
    EXPECT_TRUE(mesh.SetSharedMesh(vertices, {}));
    mesh.setConvex(true);
    return mesh;
}

// A floor of two triangles at the height Height.
template <int Height> Collider& MakeFloor() {
    auto& mesh = Make<MeshCollider>("floor");
    mesh.transform().localPosition = {0.0f, static_cast<float>(Height), 0.0f};
    std::vector<Vec3> vertices{{-3.0f, 0.0f, -3.0f}, {3.0f, 0.0f, -3.0f}, {3.0f, 0.0f, 3.0f}, {-3.0f, 0.0f, 3.0f}};
    // In this order the triangles face up: the edge from 0 to 2 crossed with the edge from 0 to 1
    // points along +y. The case from below still expects a hit, with the normal turned towards the
    // ray.
    EXPECT_TRUE(mesh.SetSharedMesh(vertices, std::vector<int>{0, 2, 1, 0, 3, 2}));
    return mesh;
}

// A slope rising 0.5 m per metre along x: samples 2 m apart over 8 m, 4 m high at
// its far side; its first sample at (-4, 0, -4).
Collider& MakeSlope() {
    std::vector<float> heights;
    for (int z = 0; z < 5; ++z) {
        // Heights are fractions of the terrain's 4 m, stored row by row with x running fastest.
        // Sample x = 2 holds 0.5, which is 2 m high at world x = 0, so the ray at x = 1 meets the
        // slope at 2.5.
        for (int x = 0; x < 5; ++x) heights.push_back(static_cast<float>(x) / 4.0f);
    }
    auto& terrain = Make<TerrainCollider>("slope");
    terrain.transform().localPosition = {-4.0f, 0.0f, -4.0f};
    terrain.setTerrainData(std::make_shared<TerrainData>(5, heights, Vec3{8.0f, 4.0f, 8.0f}));
    return terrain;
}

const Vec3 Down{0.0f, -1.0f, 0.0f};
const Vec3 Up{0.0f, 1.0f, 0.0f};
const Vec3 X{1.0f, 0.0f, 0.0f};
const Vec3 Z{0.0f, 0.0f, 1.0f};

std::vector<QueryCase> QueryCases() {
    // Along the slope one goes (1, 0.5, 0), and (-0.5, 1, 0) is perpendicular to that.
    Vec3 slope = Normalized(Vec3{-0.5f, 1.0f, 0.0f});
    // The swept sphere touches the slope where its centre is a radius away from it.
    float drop = SweepRadius / slope.y;
    // From the centre of the stopped sphere, the contact is one radius back along the normal, near
    // (1.11, 2.56, 1). That is uphill of the point directly below the centre.
    Vec3 touch = Vec3{1.0f, 2.5f + drop, 1.0f} - slope * SweepRadius;
    // name, collider, ray origin and direction, where the ray meets it (point, normal,
    // distance), and for the slope where the sphere touches it and how far it went.
    return {
        {"Box", MakeBox, {0.3f, 5.0f, -0.2f}, Down, {0.3f, 1.0f, -0.2f}, Up, 4.0f},
        {"BoxCentreAndScale", MakeScaledBox, {0.0f, 5.0f, 0.0f}, Down, {0.0f, 3.0f, 0.0f}, Up, 2.0f},
        {"BoxTurned", MakeTurnedBox, {0.0f, 5.0f, 0.0f}, Down, {0.0f, 2.0f, 0.0f}, Up, 3.0f},
        {"Sphere", MakeSphere, {0.0f, 5.0f, 0.0f}, Down, {0.0f, 1.5f, 0.0f}, Up, 3.5f},
        {"CapsuleAlongXFromAbove", MakeCapsule<0>, {0.6f, 5.0f, 0.0f}, Down, {0.6f, 0.5f, 0.0f}, Up, 4.5f},
        {"CapsuleAlongXFromItsEnd", MakeCapsule<0>, {5.0f, 0.0f, 0.0f}, -X, {1.5f, 0.0f, 0.0f}, X, 3.5f},
        {"CapsuleAlongY", MakeCapsule<1>, {0.0f, 5.0f, 0.0f}, Down, {0.0f, 1.5f, 0.0f}, Up, 3.5f},
        {"CapsuleAlongZ", MakeCapsule<2>, {0.0f, 0.0f, 5.0f}, -Z, {0.0f, 0.0f, 1.5f}, Z, 3.5f},
        {"ConvexMesh", MakeHull, {0.2f, 5.0f, 0.1f}, Down, {0.2f, 1.0f, 0.1f}, Up, 4.0f},
        {"TriangleMesh", MakeFloor<1>, {0.3f, 5.0f, 0.3f}, Down, {0.3f, 1.0f, 0.3f}, Up, 4.0f},
        {"TriangleMeshFromBelow", MakeFloor<0>, {0.3f, -4.0f, 0.3f}, Up, {0.3f, 0.0f, 0.3f}, Down, 4.0f},
        {"TerrainSlope", MakeSlope, {1.0f, 10.0f, 1.0f}, Down, {1.0f, 2.5f, 1.0f}, slope, 7.5f, touch, 7.5f - drop},
    };
}

// The parameter comes through WithParamInterface because PhysicsScene already derives from
// testing::Test, which TestWithParam would bring in a second time.
class Queries : public PhysicsScene, public testing::WithParamInterface<QueryCase> {};

} // namespace

TEST_P(Queries, MeetEachColliderKindWhereItIs) {
    const QueryCase& c = GetParam();
    Collider& collider = c.build();
    float length = c.distance + 3.0f;

    RaycastHit hit;
    // The direction has length 2 on purpose: distances must still come out in metres, whatever the
    // length of the vector passed in.
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction * 2.0f, hit, length));
    ExpectNear(hit.point, c.point, 2e-3f);
    ExpectNear(hit.normal, c.normal, 2e-3f);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    EXPECT_EQ(hit.collider, &collider);
    EXPECT_EQ(hit.gameObject(), &collider.gameObject());
    EXPECT_EQ(hit.rigidBody, nullptr);

    std::vector<RaycastHit> all = Physics::RaycastAll(c.origin, c.direction, length);
    // The extra length takes the ray out through the far side of shapes such as the 2 m box, yet a
    // collider is listed once, at its entry point.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider, &collider);
    EXPECT_NEAR(all[0].distance, c.distance, 2e-3f);

    EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, hit, c.distance - 0.01f)) << "the ray stops short";

    std::array<RaycastHit, 4> sweeps;
    // Four slots for one collider show that the result counts hits and not the room in the buffer.
    ASSERT_EQ(Physics::SphereCastNonAlloc(c.origin, SweepRadius, c.direction, sweeps, length), 1);
    EXPECT_EQ(sweeps[0].collider, &collider);
    ExpectNear(sweeps[0].point, c.sweepPoint.value_or(c.point), 5e-3f);
    ExpectNear(sweeps[0].normal, c.normal, 5e-3f);
    EXPECT_NEAR(sweeps[0].distance, c.sweepDistance.value_or(c.distance - SweepRadius), 5e-3f);
}

// The case's name becomes part of the test's name, so it must be unique in the table and use just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, Queries, testing::ValuesIn(QueryCases()),
                         [](const testing::TestParamInfo<QueryCase>& _info) { return _info.param.name; });

namespace {

// Three boxes stacked along the y axis under a ray from above, on layers 0, 1 and 2,
// with a trigger above them all.
class Stack : public PhysicsScene {
protected:
    void SetUp() override {
        top.gameObject().setLayer(2);
        middle.gameObject().setLayer(1);
        trigger.setIsTrigger(true);
    }

    // The boxes' tops are at y = 0.5, 3.5, 6.5 and, for the trigger, 9.5. From the origin at y =
    // 20 that makes distances of 19.5, 16.5, 13.5 and 10.5, from which the tests take their
    // numbers.
    BoxCollider& bottom = Box("bottom", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    BoxCollider& middle = Box("middle", {0.0f, 3.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    BoxCollider& top = Box("top", {0.0f, 6.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    BoxCollider& trigger = Box("trigger", {0.0f, 9.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    const Vec3 origin{0.0f, 20.0f, 0.0f};
};

// Keeps the order of the hits, so one comparison checks both which objects were met and in what
// order.
std::vector<std::string> Names(const std::vector<RaycastHit>& _hits) {
    std::vector<std::string> names;
    for (const RaycastHit& hit : _hits) names.push_back(hit.gameObject()->name);
    return names;
}

} // namespace

TEST_F(Stack, NearestHitSkipsTriggersAndMaskedLayers) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(origin, Down, hit, 100.0f));
    EXPECT_EQ(hit.collider, &top);
    EXPECT_NEAR(hit.distance, 13.5f, 1e-3f);
    // Bit n of the mask stands for layer n. Leaving out bit 2 hides the top box, bit 5 alone names
    // a layer with nothing on it, and 0 names no layer, so those last two casts miss.
    ASSERT_TRUE(Physics::Raycast(origin, Down, hit, 100.0f, ~(1 << 2)));
    EXPECT_EQ(hit.collider, &middle);
    ASSERT_TRUE(Physics::Raycast(origin, Down, hit, 100.0f, 1 << 0));
    EXPECT_EQ(hit.collider, &bottom);
    EXPECT_FALSE(Physics::Raycast(origin, Down, hit, 100.0f, 1 << 5));
    EXPECT_FALSE(Physics::Raycast(origin, Down, hit, 100.0f, 0));
}

TEST_F(Stack, AllHitsComeNearestFirstWithinTheMaskAndDistance) {
    EXPECT_EQ(Names(Physics::RaycastAll(origin, Down, 100.0f)), (std::vector<std::string>{"top", "middle", "bottom"}));
    EXPECT_EQ(Names(Physics::RaycastAll(origin, Down, 100.0f, (1 << 0) | (1 << 2))),
              (std::vector<std::string>{"top", "bottom"}));
    // After 17 m the ray is at y = 3, past the middle box's top at 16.5 m but short of the bottom
    // one's at 19.5.
    EXPECT_EQ(Names(Physics::RaycastAll(origin, Down, 17.0f)), (std::vector<std::string>{"top", "middle"}));
    EXPECT_EQ(Names(Physics::RaycastAll({0.0f, -20.0f, 0.0f}, Up, 100.0f)),
              (std::vector<std::string>{"bottom", "middle", "top"}));
}

TEST_F(Stack, SphereCastsFillTheBufferWithTheNearest) {
    std::array<RaycastHit, 2> two;
    // Three boxes lie in the path of the sweep, so the two slots have to hold the nearest, in
    // order. The sphere stops a radius before the ray would: 13.5 - 0.5 = 13.
    ASSERT_EQ(Physics::SphereCastNonAlloc(origin, 0.5f, Down, two, 100.0f), 2);
    EXPECT_EQ(two[0].collider, &top);
    EXPECT_EQ(two[1].collider, &middle);
    EXPECT_NEAR(two[0].distance, 13.0f, 5e-3f);
    EXPECT_NEAR(two[1].distance, 16.0f, 5e-3f);

    std::array<RaycastHit, 8> all;
    ASSERT_EQ(Physics::SphereCastNonAlloc(origin, 0.5f, Down, all, 100.0f, ~(1 << 1)), 2);
    EXPECT_EQ(all[0].collider, &top);
    EXPECT_EQ(all[1].collider, &bottom);
    // A sphere passing beside the stack meets it only when wide enough.
    EXPECT_EQ(Physics::SphereCastNonAlloc({1.2f, 20.0f, 0.0f}, 0.5f, Down, all, 100.0f), 0);
    // The boxes' sides are at x = 0.5 and the sphere's path is at 1.2, which leaves a gap of 0.7:
    // too wide for a radius of 0.5, but not for 0.8.
    EXPECT_EQ(Physics::SphereCastNonAlloc({1.2f, 20.0f, 0.0f}, 0.8f, Down, all, 100.0f), 3);
    // With no slot to fill the result is 0, although boxes lie in the path.
    EXPECT_EQ(Physics::SphereCastNonAlloc(origin, 0.5f, Down, std::span<RaycastHit>{}, 100.0f), 0);
}

TEST_F(Stack, QueriesSeeCollidersWhereTheirObjectsAreNow) {
    // No frame runs anywhere in this test, so each query has to take in the changes made just
    // before it.
    middle.transform().localPosition = {5.0f, 3.0f, 0.0f};
    EXPECT_EQ(Names(Physics::RaycastAll(origin, Down, 100.0f)), (std::vector<std::string>{"top", "bottom"}));
    EXPECT_EQ(Names(Physics::RaycastAll({5.0f, 20.0f, 0.0f}, Down, 100.0f)), (std::vector<std::string>{"middle"}));
    // A disabled collider and an inactive object both drop out of the queries, while a trigger
    // made solid comes in. The middle box is away at x = 5, which leaves one box under the origin.
    top.setEnabled(false);
    bottom.gameObject().SetActive(false);
    trigger.setIsTrigger(false);
    EXPECT_EQ(Names(Physics::RaycastAll(origin, Down, 100.0f)), (std::vector<std::string>{"trigger"}));
    top.setEnabled(true);
    top.setSize({3.0f, 3.0f, 3.0f});
    RaycastHit hit;
    // At 3 m wide, the top box reaches out to x = 1.5 and up to 6 + 1.5 = 7.5, so it meets a ray
    // that passes beside the 1 m boxes.
    ASSERT_TRUE(Physics::Raycast({1.2f, 20.0f, 0.0f}, Down, hit, 100.0f));
    EXPECT_EQ(hit.collider, &top);
    EXPECT_NEAR(hit.point.y, 7.5f, 1e-3f);
}

TEST_F(Stack, MalformedQueriesFindNothing) {
    RaycastHit hit;
    // A marker that none of the refused casts below may overwrite.
    hit.distance = 42.0f;
    float nan = std::numeric_limits<float>::quiet_NaN();
    float infinity = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(Physics::Raycast(origin, {0.0f, 0.0f, 0.0f}, hit, 100.0f));
    EXPECT_FALSE(Physics::Raycast(origin, Down, hit, -1.0f));
    EXPECT_FALSE(Physics::Raycast(origin, Down, hit, 0.0f));
    EXPECT_FALSE(Physics::Raycast(origin, Down, hit, nan));
    // An infinite length is refused and not taken as unlimited, so callers must pass a finite one.
    EXPECT_FALSE(Physics::Raycast(origin, Down, hit, infinity));
    EXPECT_FALSE(Physics::Raycast({nan, 0.0f, 0.0f}, Down, hit, 100.0f));
    EXPECT_FALSE(Physics::Raycast(origin, {0.0f, nan, 0.0f}, hit, 100.0f));
    EXPECT_EQ(hit.distance, 42.0f) << "a miss leaves the hit alone";
    EXPECT_TRUE(Physics::RaycastAll(origin, Down, nan).empty());
    std::array<RaycastHit, 4> hits;
    EXPECT_EQ(Physics::SphereCastNonAlloc(origin, -0.5f, Down, hits, 100.0f), 0);
    EXPECT_EQ(Physics::SphereCastNonAlloc(origin, nan, Down, hits, 100.0f), 0);
    EXPECT_EQ(Physics::SphereCastNonAlloc(origin, 0.5f, Down, hits, infinity), 0);
}

TEST_F(PhysicsScene, QueriesWithoutAnyColliderFindNothing) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, Down, hit, 100.0f));
    EXPECT_TRUE(Physics::RaycastAll({0.0f, 0.0f, 0.0f}, Down, 100.0f).empty());
    std::array<RaycastHit, 1> hits;
    EXPECT_EQ(Physics::SphereCastNonAlloc({0.0f, 0.0f, 0.0f}, 1.0f, Down, hits, 100.0f), 0);
}

TEST_F(PhysicsScene, HitsNameTheColliderAndTheBodyItMovesWith) {
    // A body whose colliders sit on its own object and on two children, one of them on
    // a layer of its own.
    GameObject& root = Object("cart", {0.0f, 0.0f, 0.0f});
    RigidBody& body = root.AddComponent<RigidBody>();
    // Keeps the cart in place during the step, as the rays expect its shapes at fixed points.
    body.useGravity = false;
    auto& hull = root.AddComponent<BoxCollider>();
    GameObject& left = Object("left", {-3.0f, 0.0f, 0.0f});
    left.SetParent(&root);
    auto& leftBox = left.AddComponent<BoxCollider>();
    GameObject& right = Object("right", {3.0f, 0.0f, 0.0f});
    right.SetParent(&root);
    right.setLayer(4);
    auto& rightSphere = right.AddComponent<SphereCollider>();
    Steps(1);

    for (auto [x, collider] : {std::pair<float, Collider*>{0.0f, &hull}, {-3.0f, &leftBox}, {3.0f, &rightSphere}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x, 10.0f, 0.0f}, Down, hit, 20.0f)) << x;
        EXPECT_EQ(hit.collider, collider);
        // The children have no body of their own, so both the hit and the collider must name the
        // one on the root.
        EXPECT_EQ(hit.rigidBody, &body);
        EXPECT_EQ(collider->attachedRigidBody(), &body);
        EXPECT_NEAR(hit.point.y, 0.5f, 2e-3f);
    }
    RaycastHit hit;
    // The mask looks at the layer of the collider's own object. The sphere's object is on layer 4
    // and disappears, though the body it belongs to sits on an object that was never put there.
    EXPECT_FALSE(Physics::Raycast({3.0f, 10.0f, 0.0f}, Down, hit, 20.0f, ~(1 << 4)));

    // Without the body, the colliders are static where they stand.
    body.setEnabled(false);
    ASSERT_TRUE(Physics::Raycast({-3.0f, 10.0f, 0.0f}, Down, hit, 20.0f));
    EXPECT_EQ(hit.collider, &leftBox);
    EXPECT_EQ(hit.rigidBody, nullptr);
    EXPECT_EQ(leftBox.attachedRigidBody(), nullptr);
}

// Heights at the samples, on a terrain that does not start at the world's origin and
// whose cells are not square.
TEST_F(PhysicsScene, TerrainHeightsStandAtTheirSamples) {
    // The heights form no symmetric pattern, so swapped axes or a mirrored grid would show up as
    // wrong values. A line here is one row along x.
    const std::array<float, 16> heights{0.0f, 0.25f, 0.5f, 1.0f, //
                                        0.1f, 0.9f,  0.3f, 0.0f, //
                                        0.7f, 0.2f,  0.6f, 0.4f, //
                                        1.0f, 0.05f, 0.0f, 0.8f};
    const Vec3 corner{10.0f, -2.0f, 20.0f};
    // Four samples a side have three cells between them, so 6 m and 3 m give cells of 2 m and 1 m.
    // A height of 1 stands 10 m above the corner.
    const Vec3 size{6.0f, 10.0f, 3.0f}; // cells 2 m along x, 1 m along z
    auto& terrain = Terrain("terrain", corner, 4, size, [&](int _x, int _z) { return heights[_z * 4 + _x]; });
    for (int z = 0; z < 4; ++z) {
        for (int x = 0; x < 4; ++x) {
            // Bullet's heightfield leaves out its far edges, so the last samples are met a
            // hair inside (where the steepest cell, 9.5 m per m, differs by 1 mm).
            auto along = [](int _sample, float _cell) {
                return _sample == 3 ? 3.0f * _cell - 1e-4f : static_cast<float>(_sample) * _cell;
            };
            Vec3 above = corner + Vec3{along(x, 2.0f), 50.0f, along(z, 1.0f)};
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(above, Down, hit, 100.0f)) << x << ", " << z;
            EXPECT_EQ(hit.collider, &terrain);
            // For the sample (1, 1), 0.9 of 10 m above a corner at -2 gives y = 7.
            EXPECT_NEAR(hit.point.y, corner.y + heights[z * 4 + x] * size.y, 2e-3f) << x << ", " << z;
        }
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(corner + Vec3{-0.1f, 50.0f, 1.0f}, Down, hit, 100.0f)) << "before the first sample";
    EXPECT_FALSE(Physics::Raycast(corner + Vec3{6.1f, 50.0f, 1.0f}, Down, hit, 100.0f)) << "beyond the last";
}

TEST_F(PhysicsScene, TerrainDataRefusesABadHeightmap) {
    LogCapture capture;
    // One sample a side encloses no cell, and three a side need nine heights where eight are
    // given. Both leave the data empty, not partly filled.
    TerrainData tooSmall(1, std::vector<float>{0.5f}, {1.0f, 1.0f, 1.0f});
    TerrainData wrongCount(3, std::vector<float>(8, 0.5f), {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(tooSmall.sizeX(), 0);
    EXPECT_EQ(wrongCount.sizeX(), 0);
    EXPECT_TRUE(wrongCount.heights().empty());
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);

    // Out-of-range heights are held to 0..1.
    float nan = std::numeric_limits<float>::quiet_NaN();
    TerrainData held(2, std::vector<float>{-1.0f, 2.0f, nan, 0.5f}, {2.0f, -4.0f, 2.0f});
    // NaN is neither below 0 nor above 1, so a plain range check would let it through; it is
    // expected as 0. The negative extent loses its sign but keeps its size.
    EXPECT_EQ(held.heights(), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.5f}));
    EXPECT_EQ(held.extents(), (Vec3{2.0f, 4.0f, 2.0f}));

    // An empty terrain has no surface.
    auto& terrain = Object("terrain", {0.0f, 0.0f, 0.0f}).AddComponent<TerrainCollider>();
    // The collider takes its data by shared pointer, so the local object is copied into one.
    terrain.setTerrainData(std::make_shared<TerrainData>(tooSmall));
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0.5f, 10.0f, 0.5f}, Down, hit, 100.0f));
}

TEST_F(PhysicsScene, ATerrainOfUnequalSidesKeepsItsRowsAndColumns) {
    // 3 samples along x over 4 m, 5 along z over 8 m; heights rise along z only.
    auto data = std::make_shared<TerrainData>();
    data->setExtents({4.0f, 2.0f, 8.0f});
    std::vector<float> heights;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 3; ++x) heights.push_back(static_cast<float>(z) / 4.0f);
    // The count along x comes first, matching the rows of three built above; the two counts
    // differ, so exchanging them would break up the rows.
    ASSERT_TRUE(data->SetHeights(3, 5, heights));
    Object("terrain", {0.0f, 0.0f, 0.0f}).AddComponent<TerrainCollider>().setTerrainData(data);
    for (Vec3 at : {Vec3{1.0f, 0.0f, 1.0f}, Vec3{3.5f, 0.0f, 5.0f}, Vec3{2.0f, 0.0f, 7.5f}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({at.x, 10.0f, at.z}, Down, hit, 100.0f)) << at.x << " " << at.z;
        // SampleHeight takes metres from the terrain's corner, which match world coordinates
        // because the terrain stands at the origin. At z = 5 the ray is 2.5 cells of 2 m along, so
        // the height is 2.5 / 4 * 2 = 1.25.
        EXPECT_NEAR(hit.point.y, data->SampleHeight(at.x, at.z), 1e-3f) << at.x << " " << at.z;
    }
}

// Ground probes over a wide, thin floor: every ray from above meets its top face,
// wherever it comes down, and none that starts inside meets it.
TEST_F(PhysicsScene, RaysMeetAWideThinBoxEverywhere) {
    GameObject& floor = Object("floor", {0.0f, -0.5f, 0.0f});
    floor.AddComponent<BoxCollider>().setSize({60.0f, 1.0f, 600.0f});
    Steps(1);
    // Failures are counted and checked once after the loop, so a broken cast gives two totals
    // instead of thousands of messages.
    int misses = 0;
    int wrong = 0;
    for (int i = 0; i < 2000; ++i) {
        // A spread of points over the floor, not on a grid.
        const float x = std::fmod(float(i) * 7.31f, 58.0f) - 29.0f;
        // The remainder is shifted to lie around 0, which keeps x within 29 and z within 299 of
        // the centre, a metre inside the edges. For i = 10, 1137 leaves 539 and z = 240.
        const float z = std::fmod(float(i) * 113.7f, 598.0f) - 299.0f;
        RaycastHit hit;
        if (!Physics::Raycast({x, 4.0f, z}, Down, hit, 12.0f)) {
            ++misses;
            // A missed cast leaves the hit without a result, so there is nothing to compare.
            continue;
        }
        if (std::fabs(hit.point.y) > 1e-3f || std::fabs(hit.distance - 4.0f) > 1e-3f || hit.normal.y < 0.999f) ++wrong;
    }
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(wrong, 0);
    RaycastHit inside;
    // The start is halfway down inside the box, and the 12 m would carry the ray out through its
    // underside; leaving a box does not count as a hit.
    EXPECT_FALSE(Physics::Raycast({3.0f, -0.5f, 7.0f}, Down, inside, 12.0f));
}
