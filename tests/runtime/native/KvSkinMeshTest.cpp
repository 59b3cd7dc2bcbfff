/*
 * Checks the view of a render mesh that a skin works through: which attributes it reports and
 * where they lie in the vertex stream, and that bytes written through it reach the mesh only if it
 * was built on a writable one. The last test goes through KvNative instead, where an object that
 * has no skin refuses the stream.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/Mesh.h"
#include "runtime/native/KvNative.h"
#include "runtime/native/KvSkinMesh.h"

using Lattix::IKvSkinMesh;
using Platform::Vec3;

TEST(KvSkinMesh, AnswersTheLayoutOfTheRenderMesh) {
    Platform::Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh.SetNormals(std::vector<Vec3>(3, Vec3{0, 0, 1}));
    const KvSkinMesh view(mesh);
    EXPECT_EQ(view.VertexCount(), 3);
    EXPECT_TRUE(view.HasAttribute(IKvSkinMesh::Position));
    EXPECT_TRUE(view.HasAttribute(IKvSkinMesh::Normal));
    EXPECT_FALSE(view.HasAttribute(IKvSkinMesh::Tangent));
    EXPECT_TRUE(view.IsFloat32(IKvSkinMesh::Normal));
    EXPECT_EQ(view.Dimension(IKvSkinMesh::Position), 3);
    EXPECT_EQ(view.Stream(IKvSkinMesh::Normal), 0);
    // Positions come first and take 3 floats of 4 bytes, so normals start at byte 12. Both
    // together make the stride of 24, and 3 vertices of 24 bytes make the 72 below.
    EXPECT_EQ(view.Offset(IKvSkinMesh::Normal), 12);
    EXPECT_EQ(view.Stream(IKvSkinMesh::Tangent), -1);
    EXPECT_EQ(view.Stride(0), 24);
    EXPECT_EQ(view.StreamData(0).size(), 72u);
}

TEST(KvSkinMesh, WritesTheStreamAndBoundsOnlyThroughAWritableMesh) {
    Platform::Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}});
    std::vector<uint8_t> bytes(24);
    const Vec3 moved[2] = {{5, 5, 5}, {6, 6, 6}};
    std::memcpy(bytes.data(), moved, sizeof moved);

    const Platform::Mesh& readOnly = mesh;
    KvSkinMesh view(readOnly);
    // Dropped without an error: the view was built on a const mesh, so the old vertex has to
    // survive.
    view.WriteStream(0, bytes, IKvSkinMesh::DontRecalculateBounds);
    EXPECT_EQ(mesh.GetVertices()[1], (Vec3{1, 0, 0}));

    KvSkinMesh writable(mesh);
    writable.WriteStream(0, bytes, IKvSkinMesh::DontRecalculateBounds);
    // The write was told to leave the bounds alone, so the caller sets them: centre 5.5 with
    // extents 0.5 spans the moved points from 5 to 6.
    writable.SetBounds({5.5f, 5.5f, 5.5f}, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(mesh.GetVertices()[1], (Vec3{6, 6, 6}));
    EXPECT_EQ(mesh.bounds().center, (Vec3{5.5f, 5.5f, 5.5f}));
    EXPECT_EQ(mesh.bounds().extents, (Vec3{0.5f, 0.5f, 0.5f}));
}

TEST(KvSkinMesh, AnObjectWithoutASkinTakesNoStream) {
    Platform::Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}});
    const int32_t world = KvNative::CreateWorld();
    const int32_t object = KvNative::WorldCreateObject(world, Platform::Mat4::Identity());
    EXPECT_FALSE(KvNative::WorldObjectAttachSkinStream(world, object, &mesh));
    EXPECT_FALSE(KvNative::WorldObjectUploadSkinStream(world, object, &mesh));
    EXPECT_FALSE(KvNative::WorldObjectAttachSkinStream(world, object, nullptr));
    KvNative::DestroyWorld(world);
}
