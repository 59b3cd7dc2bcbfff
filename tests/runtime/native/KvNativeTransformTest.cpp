/*
 * Checks how poses, ray hits and debug lines cross between the scene side and the simulation core
 * through KvNative. The tests make worlds, meshes and shapes as integer handles, pass those
 * handles to later calls and destroy them at the end. A pose travels from a scene transform into a
 * world object and back into other scene objects, while a failed read or a missed ray must leave
 * the caller's values alone. The debug line stores are static and shared between tests, so the
 * tests that use them clear them.
 */
#include <gtest/gtest.h>

// Test only: the core has no producer of debug lines, so the test stores some.
#include "engine/api/KvDebug.h"
#include "platform/base/Log.h"
#include "platform/render/DebugDraw.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "runtime/native/KvNative.h"

using Platform::GameObject;
using Platform::Mat4;
using Platform::Quat;
using Platform::Vec3;

namespace {

// Allows 1e-5 per component, because a pose rebuilt from a matrix need not match the original bit
// for bit.
void ExpectNear(Vec3 _a, Vec3 _b) {
    EXPECT_NEAR(_a.x, _b.x, 1e-5f);
    EXPECT_NEAR(_a.y, _b.y, 1e-5f);
    EXPECT_NEAR(_a.z, _b.z, 1e-5f);
}

} // namespace

TEST(KvNativeTransforms, SceneTransformsGoThereAndBack) {
    const int32_t world = KvNative::CreateWorld();
    GameObject& source = GameObject::Create("source");
    source.transform().setPosition({1.0f, 2.0f, 3.0f});
    source.transform().setRotation(Quat::AngleAxis(30.0f, {0.0f, 1.0f, 0.0f}));
    source.transform().localScale = {2.0f, 2.0f, 2.0f};
    const int32_t object = KvNative::WorldCreateObject(world, Mat4::Identity());
    KvNative::WorldObjectSetTransform(world, object, source.transform());
    const Mat4 m = KvNative::WorldObjectGetTransform(world, object);
    // The translation is the fourth column with w = 1, so position (1, 2, 3) reads back as (1, 2,
    // 3, 1).
    EXPECT_EQ(m.c3, (Platform::Vec4{1.0f, 2.0f, 3.0f, 1.0f}));

    GameObject& target = GameObject::Create("target");
    KvNative::WorldObjectGetTransform(world, object, target.transform());
    ExpectNear(target.transform().position(), {1.0f, 2.0f, 3.0f});
    ExpectNear(target.transform().localScale, {2.0f, 2.0f, 2.0f});
    ExpectNear(target.transform().forward(), source.transform().forward());

    GameObject& rendered = GameObject::Create("rendered");
    // The world is never stepped here, so the interpolated pose has to agree with the pose just
    // set.
    KvNative::WorldObjectGetInterpolatedTransform(world, object, rendered.transform());
    ExpectNear(rendered.transform().position(), {1.0f, 2.0f, 3.0f});
    KvNative::DestroyWorld(world);
}

TEST(KvNativeTransforms, AFailedReadLeavesTheSceneObjectWhereItWas) {
    GameObject& object = GameObject::Create("kept");
    object.transform().setPosition({4.0f, 5.0f, 6.0f});
    object.transform().localScale = {3.0f, 3.0f, 3.0f};
    Platform::LogCapture log;
    // World -1 makes both reads fail, and each logs one error, hence the count of 2. The
    // comparisons below are exact because the transform must not be written at all.
    KvNative::WorldObjectGetTransform(-1, 0, object.transform());
    KvNative::WorldObjectGetInterpolatedTransform(-1, 0, object.transform());
    EXPECT_EQ(log.Count(Platform::LogLevel::Error), 2);
    EXPECT_EQ(object.transform().position(), (Vec3{4.0f, 5.0f, 6.0f}));
    EXPECT_EQ(object.transform().localScale, (Vec3{3.0f, 3.0f, 3.0f}));
}

TEST(KvNativeTransforms, RayCastHitsAndAMissKeepsTheCallersOutputs) {
    const int32_t world = KvNative::CreateWorld();
    const int32_t mesh = KvNative::CreateMesh();
    // A triangle in the plane y = 0 that contains the origin. Its order gives (b - a) x (c - a) =
    // (0, 400, 0), which points up like the vertex normals.
    const std::vector<Vec3> points{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 0}};
    KvNative::MeshSetVertices(mesh, points, std::vector<Vec3>(3, Vec3{0, 1, 0}), {});
    KvNative::MeshSetFaces(mesh, std::vector<int32_t>{0, 1, 2}, std::vector<int32_t>{0});
    const int32_t shape = KvNative::CreateShape();
    KvNative::ShapeSetMesh(shape, mesh);
    const int32_t ground = KvNative::WorldCreateObject(world, Mat4::Identity());
    KvNative::WorldObjectAttachShape(world, ground, shape);
    KvNative::WorldObjectSetEnabled(world, ground, true);

    // The values 77 and 7 match no result expected below, so any write to an output shows.
    int32_t hitObject = 77, hitFace = 77;
    Vec3 point{7, 7, 7}, normal{7, 7, 7};
    // The ray starts above the ground and points up, so it misses. The -1 means that no object is
    // skipped.
    EXPECT_FALSE(KvNative::WorldRayCast(world, {0, 5, 0}, {0, 1, 0}, 10.0f, -1, hitObject, point, normal, hitFace));
    EXPECT_EQ(hitObject, 77);
    EXPECT_EQ(point, (Vec3{7, 7, 7}));
    // Pointing down, the ray meets the ground after 5 of its 10 units, at the origin.
    ASSERT_TRUE(KvNative::WorldRayCast(world, {0, 5, 0}, {0, -1, 0}, 10.0f, -1, hitObject, point, normal, hitFace));
    EXPECT_EQ(hitObject, ground);
    EXPECT_EQ(hitFace, 0);
    ExpectNear(point, {0, 0, 0});
    EXPECT_NEAR(normal.y, 1.0f, 0.01f); // the core normalises with its reciprocal estimate
    // The object skipped is not hit.
    hitObject = 77;
    // Repeats the ray that hit, with only the skipped object changed from -1 to the ground.
    EXPECT_FALSE(
        KvNative::WorldRayCast(world, {0, 5, 0}, {0, -1, 0}, 10.0f, ground, hitObject, point, normal, hitFace));
    EXPECT_EQ(hitObject, 77);
    // Teardown reverses the setup: the world whose object uses the shape, then the shape, then its
    // mesh.
    KvNative::DestroyWorld(world);
    KvNative::DestroyShape(shape);
    KvNative::DestroyMesh(mesh);
}

TEST(KvNativeTransforms, DebugDrawWithoutCoreLinesDrawsNothing) {
    Platform::DebugDraw::Clear();
    EXPECT_EQ(KvNative::DebugGetLinesCount(), 0);
    KvNative::DebugDraw();
    EXPECT_TRUE(Platform::DebugDraw::lines().empty());
}

TEST(KvNativeTransforms, DebugDrawHandsTheCoresLinesToTheScenesDrawingInOrder) {
    Platform::DebugDraw::Clear();
    // One line is spread over three parallel arrays, so start, end and color must be added
    // together to keep their indices matched.
    Lattix::KvDebug::s_start.Add({0, 0, 0});
    Lattix::KvDebug::s_end.Add({1, 0, 0});
    Lattix::KvDebug::s_color.Add({1, 0, 0, 1});
    Lattix::KvDebug::s_start.Add({0, 1, 0});
    Lattix::KvDebug::s_end.Add({0, 2, 0});
    Lattix::KvDebug::s_color.Add({0, 0, 1, 0.5f});
    EXPECT_EQ(KvNative::DebugGetLinesCount(), 2);
    KvNative::DebugDraw();
    const auto& lines = Platform::DebugDraw::lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].start, (Vec3{0, 0, 0}));
    EXPECT_EQ(lines[0].end, (Vec3{1, 0, 0}));
    EXPECT_EQ(lines[0].color, (Platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(lines[1].end, (Vec3{0, 2, 0}));
    EXPECT_EQ(lines[1].color, (Platform::Color{0, 0, 1, 0.5f}));
    // The core's lines and the scene's drawn lines are separate stores. Both are emptied, or the
    // test that expects zero lines could fail when it runs later.
    KvNative::DebugClear();
    EXPECT_EQ(KvNative::DebugGetLinesCount(), 0);
    Platform::DebugDraw::Clear();
}
