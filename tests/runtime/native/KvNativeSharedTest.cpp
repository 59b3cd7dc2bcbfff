/*
 * Checks how KvNative shares core records between users of one asset, and what data it uploads for
 * trusses, matters, meshes, convexes and terrains. Create looks for an entry with the asset's key
 * in a static list and either raises its count or uploads a new record; Release lowers the count
 * and destroys the record at zero. Convexes made from a box, capsule or sphere bypass the lists
 * and are destroyed directly. Because the lists are static, each test must give back all it took:
 * others expect them empty or read entry 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../TrussFixture.h"
#include "platform/base/Log.h"
#include "platform/base/Mesh.h"
#include "platform/base/TerrainData.h"
#include "runtime/assets/KvMatter.h"
#include "runtime/native/KvNative.h"

using Platform::Vec3;
using RuntimeTest::Tetrahedron;

namespace {

std::vector<Vec3> ConvexPoints(int32_t _convex, int32_t _count) {
    // Filled with a value no test expects, so a point that the call leaves unwritten shows up in
    // the comparison.
    std::vector<Vec3> points(static_cast<std::size_t>(_count), Vec3{99, 99, 99});
    KvNative::ConvexGetVertices(_convex, points, 0, _count);
    return points;
}

// A quad of two triangles in sub-mesh 0 and a fan of three in sub-mesh 1.
Platform::Mesh TwoSubMeshes() {
    Platform::Mesh mesh;
    // Points 0 and 4 are equal on purpose; a mesh must keep both.
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {2, 2, 2}});
    mesh.setSubMeshCount(2);
    mesh.SetTriangles(std::vector<uint32_t>{0, 1, 2, 0, 2, 3}, 0);
    mesh.SetTriangles(std::vector<uint32_t>{5, 0, 1, 5, 1, 2, 5, 2, 3}, 1);
    return mesh;
}

} // namespace

TEST(KvNativeShared, BodiesOnOneAssetShareOneRecordUntilTheLastRelease) {
    auto truss = Tetrahedron();
    const int32_t a = KvNative::CreateTruss(truss.get());
    const int32_t b = KvNative::CreateTruss(truss.get());
    EXPECT_EQ(a, b);
    ASSERT_EQ(KvNative::sm_sharedTrusses.size(), 1u);
    // One count for each CreateTruss call on the asset, which is why a and b are released
    // separately although they are the same handle.
    EXPECT_EQ(KvNative::sm_sharedTrusses[0].refCount, 2);
    EXPECT_EQ(KvNative::sm_sharedTrusses[0].hashCode, truss->identity());

    // Another asset with the same contents gets its own record.
    auto copy = std::make_shared<KvTruss>(*truss);
    const int32_t c = KvNative::CreateTruss(copy.get());
    EXPECT_NE(c, a);

    KvNative::ReleaseTruss(a);
    EXPECT_TRUE(KvNative::TrussExists(a));
    KvNative::ReleaseTruss(b);
    EXPECT_FALSE(KvNative::TrussExists(a));
    KvNative::ReleaseTruss(c);
    EXPECT_TRUE(KvNative::sm_sharedTrusses.empty());
}

TEST(KvNativeShared, MissingAssetsShareAnEmptyRecordUnderTheirOwnKey) {
    const int32_t a = KvNative::CreateTruss(nullptr);
    const int32_t b = KvNative::CreateTruss(nullptr);
    EXPECT_EQ(a, b);
    // Missing trusses are filed under -1 but missing matters under 0, so the two keys must not be
    // assumed alike.
    EXPECT_EQ(KvNative::sm_sharedTrusses[0].hashCode, -1);
    EXPECT_EQ(KvNative::TrussGetNodeCount(a), 0);
    const int32_t m = KvNative::CreateMatter(nullptr);
    EXPECT_EQ(KvNative::sm_sharedMatters[0].hashCode, 0);
    float staticFriction = -1.0f;
    KvNative::MatterGetStaticFriction(m, staticFriction);
    EXPECT_EQ(staticFriction, 0.5f); // the core's default
    KvNative::ReleaseTruss(a);
    KvNative::ReleaseTruss(b);
    KvNative::ReleaseMatter(m);
    EXPECT_TRUE(KvNative::sm_sharedTrusses.empty());
    EXPECT_TRUE(KvNative::sm_sharedMatters.empty());
}

TEST(KvNativeShared, AfterClearAStaleEntryIsRecreatedNeverReused) {
    auto truss = Tetrahedron();
    const int32_t before = KvNative::CreateTruss(truss.get());
    // Destroys the records but leaves the shared lists as they are, so the entry now holds a dead
    // handle with its old count.
    KvNative::Clear();
    EXPECT_FALSE(KvNative::TrussExists(before));
    ASSERT_EQ(KvNative::sm_sharedTrusses.size(), 1u); // the entry is still listed, stale

    const int32_t after = KvNative::CreateTruss(truss.get());
    EXPECT_NE(after, before);
    EXPECT_EQ(KvNative::TrussGetNodeCount(after), 4); // uploaded again
    ASSERT_EQ(KvNative::sm_sharedTrusses.size(), 1u);
    EXPECT_EQ(KvNative::sm_sharedTrusses[0].ID, after);
    // The entry is replaced, not added to: the count starts again at 1, and a single release below
    // empties the list.
    EXPECT_EQ(KvNative::sm_sharedTrusses[0].refCount, 1);
    KvNative::ReleaseTruss(after);
    EXPECT_TRUE(KvNative::sm_sharedTrusses.empty());
}

TEST(KvNativeShared, ReleasesOfUnknownHandlesDoNothing) {
    Platform::LogCapture log;
    const int32_t id = KvNative::CreateTruss(Tetrahedron().get());
    KvNative::ReleaseTruss(-1);
    // The number after a live handle; releasing it must not touch the neighbour.
    KvNative::ReleaseTruss(id + 1);
    // A truss handle given to the release for meshes must leave the truss alone, as the check
    // below shows.
    KvNative::ReleaseMesh(id);
    KvNative::ReleaseConvex(-1);
    KvNative::ReleaseTerrain(-1);
    KvNative::ReleaseMatter(-1);
    EXPECT_TRUE(KvNative::TrussExists(id));
    // A record destroyed behind the list's back only loses its entry.
    KvNative::DestroyTruss(id);
    KvNative::ReleaseTruss(id);
    EXPECT_TRUE(KvNative::sm_sharedTrusses.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(KvNativeShared, FindMatterTakesNoHoldAndDropsStaleEntries) {
    KvMatter asphalt;
    // An asset that was never uploaded gives -1; FindMatter does not create a record.
    EXPECT_EQ(KvNative::FindMatter(&asphalt), -1);
    const int32_t id = KvNative::CreateMatter(&asphalt);
    EXPECT_EQ(KvNative::FindMatter(&asphalt), id);
    // Still 1 after the lookup, so a caller of FindMatter owes no release and cannot rely on the
    // record staying alive.
    EXPECT_EQ(KvNative::sm_sharedMatters[0].refCount, 1);
    KvNative::DestroyMatter(id);
    // The lookup itself removes the entry whose record is gone, as the empty list below proves.
    EXPECT_EQ(KvNative::FindMatter(&asphalt), -1);
    EXPECT_TRUE(KvNative::sm_sharedMatters.empty());
}

TEST(KvNativeShared, MeshFacesTakeTheirSubMeshAsMatter) {
    const Platform::Mesh mesh = TwoSubMeshes();
    const int32_t id = KvNative::CreateMesh(mesh);
    EXPECT_EQ(KvNative::CreateMesh(mesh), id);
    int32_t faces = -1;
    KvNative::MeshGetIndexCount(id, faces);
    ASSERT_EQ(faces, 5);
    // Five faces with three vertex indices each make 15, next to one matter per face.
    std::vector<int32_t> vertices(15), matter(5);
    KvNative::MeshGetFaces(id, vertices, matter, 0, 5);
    // Faces come sub-mesh by sub-mesh: two triangles with matter 0, then three with matter 1.
    // Their vertex indices are passed on unchanged.
    EXPECT_EQ(matter, (std::vector<int32_t>{0, 0, 1, 1, 1}));
    EXPECT_EQ(vertices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 5, 0, 1, 5, 1, 2, 5, 2, 3}));
    int32_t count = -1;
    KvNative::MeshGetVertexCount(id, count);
    EXPECT_EQ(count, 6);
    // Released twice because CreateMesh was called twice.
    KvNative::ReleaseMesh(id);
    KvNative::ReleaseMesh(id);
    EXPECT_FALSE(KvNative::MeshExists(id));
}

TEST(KvNativeShared, ConvexOfAMeshMergesOnlyEqualPoints) {
    Platform::Mesh mesh;
    mesh.SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1e-6f, 0, 0}, {1, 0, 0}});
    const int32_t id = KvNative::CreateConvex(mesh);
    // Points 2 and 4 repeat earlier ones exactly and are dropped, while 1e-6 away from the origin
    // counts as a separate point. The order of first appearance is kept.
    EXPECT_EQ(ConvexPoints(id, 3), (std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {1e-6f, 0, 0}}));
    EXPECT_EQ(KvNative::sm_sharedConvexes.size(), 1u);
    KvNative::ReleaseConvex(id);
    EXPECT_FALSE(KvNative::ConvexExists(id));
}

TEST(KvNativeShared, TerrainTakesHeightsAndSize) {
    const std::vector<float> heights{0.0f, 0.25f, 0.5f, 1.0f};
    const Platform::TerrainData data(2, heights, {10.0f, 3.0f, 20.0f});
    const int32_t id = KvNative::CreateTerrain(data);
    EXPECT_EQ(KvNative::CreateTerrain(data), id);
    int32_t x = 0, y = 0;
    KvNative::TerrainGetHeightmapSize(id, x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
    std::vector<float> back(4);
    KvNative::TerrainGetHeightmap(id, back, 0, 0, 2, 2);
    EXPECT_EQ(back, heights);
    Vec3 extents{0, 0, 0};
    KvNative::TerrainGetExtents(id, extents);
    EXPECT_EQ(extents, (Vec3{10.0f, 3.0f, 20.0f}));
    // Other data of the same contents is another terrain.
    const Platform::TerrainData other(2, heights, {10.0f, 3.0f, 20.0f});
    const int32_t second = KvNative::CreateTerrain(other);
    EXPECT_NE(second, id);
    // Releasing the second terrain must leave the first alone, which still holds two counts from
    // its two creations.
    KvNative::ReleaseTerrain(second);
    KvNative::ReleaseTerrain(id);
    KvNative::ReleaseTerrain(id);
    EXPECT_FALSE(KvNative::TerrainExists(id));
}

TEST(KvNativeShared, ATerrainWhoseSurfaceChangedIsANewRecordWithTheNewSurface) {
    Platform::TerrainData data(2, std::vector<float>(4, 0.5f), {10.0f, 3.0f, 20.0f});
    const int32_t first = KvNative::CreateTerrain(data);
    // The same object now has a 3 by 2 grid. Sharing by object alone would hand back the record
    // with the old 2 by 2 surface.
    data.SetHeights(3, 2, {0.0f, 0.5f, 1.0f, 1.0f, 0.5f, 0.0f});
    const int32_t second = KvNative::CreateTerrain(data);
    EXPECT_NE(second, first);
    int32_t x = 0, z = 0;
    KvNative::TerrainGetHeightmapSize(second, x, z);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(z, 2);
    std::vector<float> back(6);
    KvNative::TerrainGetHeightmap(second, back, 0, 0, 3, 2);
    EXPECT_EQ(back, data.heights());
    // Each handle has its own count of one, so changing the data does not release the earlier
    // record.
    KvNative::ReleaseTerrain(second);
    KvNative::ReleaseTerrain(first);
}

TEST(KvNativeShared, BoxCapsuleAndSphereBecomePrivateConvexes) {
    const Vec3 c{1.0f, 2.0f, 3.0f};
    // Centre plus and minus half the size: x is 1 ± 1, y is 2 ± 2, z is 3 ± 3. The positive side
    // comes first, and x changes fastest, then y, then z.
    const int32_t box = KvNative::CreateConvex(c, Vec3{2.0f, 4.0f, 6.0f});
    EXPECT_EQ(
        ConvexPoints(box, 8),
        (std::vector<Vec3>{{2, 4, 6}, {0, 4, 6}, {2, 0, 6}, {0, 0, 6}, {2, 4, 0}, {0, 4, 0}, {2, 0, 0}, {0, 0, 0}}));
    // An axis of size zero adds no second side, so the corners halve to four instead of repeating;
    // with all three at zero only the centre is left.
    const int32_t flat = KvNative::CreateConvex(c, Vec3{2.0f, 0.0f, 2.0f});
    EXPECT_EQ(ConvexPoints(flat, 4), (std::vector<Vec3>{{2, 2, 4}, {0, 2, 4}, {2, 2, 2}, {0, 2, 2}}));
    const int32_t point = KvNative::CreateConvex(c, Vec3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(ConvexPoints(point, 1), std::vector<Vec3>{c});

    // Radius 0.5, height 1, axis y. Half the height less the radius is 0, so the two end points
    // fall together into one, and the radius becomes the margin.
    const int32_t shortCapsule = KvNative::CreateConvex(c, 0.5f, 1.0f, 1);
    EXPECT_EQ(ConvexPoints(shortCapsule, 1), std::vector<Vec3>{c});
    EXPECT_EQ(KvNative::ConvexGetMargin(shortCapsule), 0.5f);
    // Half of 3 less 0.5 is 1, so the end points lie 1 to either side of the centre along x, the
    // positive one first.
    const int32_t alongX = KvNative::CreateConvex(c, 0.5f, 3.0f, 0);
    EXPECT_EQ(ConvexPoints(alongX, 2), (std::vector<Vec3>{{2, 2, 3}, {0, 2, 3}}));
    const int32_t alongZ = KvNative::CreateConvex(c, 0.5f, 3.0f, 2);
    EXPECT_EQ(ConvexPoints(alongZ, 2), (std::vector<Vec3>{{1, 2, 4}, {1, 2, 2}}));

    const int32_t sphere = KvNative::CreateConvex(c, 0.75f);
    EXPECT_EQ(ConvexPoints(sphere, 1), std::vector<Vec3>{c});
    EXPECT_EQ(KvNative::ConvexGetMargin(sphere), 0.75f);
    // None of them is shared.
    EXPECT_TRUE(KvNative::sm_sharedConvexes.empty());
    // No list entry holds these records, so whoever creates one must destroy it.
    for (int32_t id : {box, flat, point, shortCapsule, alongX, alongZ, sphere}) KvNative::DestroyConvex(id);
}

TEST(KvNativeShared, PrincipalInertiaBecomesRDiagMRTransposed) {
    const int32_t rigid = KvNative::CreateRigid();
    // A quarter turn about z swaps the x and y moments.
    const float h = 0.70710678f;
    // The quaternion is in x, y, z, w order; h is the sine and cosine of 45 degrees, half the
    // turn. The moments 1, 2, 3 therefore come back as the diagonal 2, 1, 3.
    KvNative::RigidSetMass(rigid, 5.0f, {0.5f, 0.0f, -1.0f}, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, h, h});
    float mass = 0.0f;
    Vec3 com{0, 0, 0};
    std::array<float, 9> inertia{};
    KvNative::RigidGetMass(rigid, mass, com, inertia);
    EXPECT_EQ(mass, 5.0f);
    EXPECT_EQ(com, (Vec3{0.5f, 0.0f, -1.0f}));
    const float expected[9] = {2, 0, 0, 0, 1, 0, 0, 0, 3};
    // Compared with a tolerance, because h is rounded and the products are not exact.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(inertia[i], expected[i], 1e-5f) << i;
    KvNative::DestroyRigid(rigid);
}
