#include "SkinFixture.h"
#include "engine/api/KvApi.h"
#include "engine/math/KvMath.h"
#include "engine/world/KvWorld.h"

using namespace LattixTest;

namespace {

constexpr float Estimate = 1.0f / 256.0f; // relative error of the bare estimates

// A one-face truss and a mesh of points on, above and beside its face.
const std::vector<Vec3> SamplePoints = {{0, 0, 0},          {2, 0, 0},           {0.5f, 1, 0},    {0.8f, 0.3f, 0},
                                        {0.8f, 0.3f, 0.4f}, {1.2f, 0.1f, -0.3f}, {-0.5f, 0.5f, 0}};

// The point of the deformed triangle (a', b', c') at the rest point's place: the
// same barycentric weights in the face's plane, the same height along the unit normal.
Vec3 Follow(const std::vector<Vec3>& _rest, const std::vector<Vec3>& _now, const Vec3& _p) {
    const Vec3 e1 = _rest[1] - _rest[0], e2 = _rest[2] - _rest[0];
    const Vec3 n = Platform::Normalized(Platform::Cross(e1, e2));
    const Vec3 q = _p - _rest[0];
    const float h = Platform::Dot(q, n);
    const Vec3 inPlane = q - n * h;
    const float d11 = Platform::Dot(e1, e1), d12 = Platform::Dot(e1, e2), d22 = Platform::Dot(e2, e2);
    const float q1 = Platform::Dot(inPlane, e1), q2 = Platform::Dot(inPlane, e2);
    const float det = d11 * d22 - d12 * d12;
    const float u = (d22 * q1 - d12 * q2) / det, v = (d11 * q2 - d12 * q1) / det;
    const Vec3 f1 = _now[1] - _now[0], f2 = _now[2] - _now[0];
    const Vec3 m = Platform::Normalized(Platform::Cross(f1, f2));
    return _now[0] + f1 * u + f2 * v + m * h;
}

class SkinInstance : public SkinTest {
protected:
    KvTruss* truss = nullptr;
    KvMesh* mesh = nullptr;
    KvSkin* skin = nullptr;

    void SetUp() override {
        SkinTest::SetUp();
        truss = Truss(TriangleNodes, {{0, 1, 2, 10.0f}});
        mesh = Mesh(SamplePoints);
        skin = Skin(truss, mesh);
    }

    // Moves the soft body's nodes to `_now` (offsets from the object origin on world axes).
    void Place(const std::vector<Vec3>& _now, KvArray<Vec4>& _nodes) {
        for (size_t i = 0; i < _now.size(); ++i) _nodes[int32_t(i)] = Vec4{_now[i].x, _now[i].y, _now[i].z, 0};
    }

    static Vec3 Pos(const KvSkinInstance& _s, int32_t _i) { return Xyz(_s.positions[_i]); }
};

// At rest a bone differs from the identity only through the two bare estimates
// that scale its first two axes.
TEST_F(SkinInstance, AtRestVerticesStayWithinTheEstimates) {
    const Mat4 turned{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 1}}; // a quarter about z
    KvSkinInstance& s = Skinned(truss, skin, turned);
    ASSERT_EQ(s.UpdateBones(1.0f), 7);
    Vec3 mn, mx;
    s.Blend(0, 7, mn, mx);
    const Vec3 centre = ((TriangleNodes[0] + TriangleNodes[1]) + TriangleNodes[2]) * 0.33333334f;
    for (int32_t i = 0; i < 7; ++i) {
        const Vec3 rest = SamplePoints[size_t(i)];
        const float reach = Platform::Length(rest - centre);
        ExpectNear(Pos(s, i), rest, 2 * Estimate * reach + 1e-6f, "vertex " + std::to_string(i));
        EXPECT_EQ(s.positions[i].w, 0.0f);
    }
}

// The skinned mesh follows a dented soft body: the face's third node pushed
// aside and out of its plane, the whole face turned and moved, and the object
// moved as well. (The bone keeps the first edge's length here, where its
// stretch, height and shear reproduce the triangle's own map exactly.)
TEST_F(SkinInstance, FollowsADentedTruss) {
    KvSkinInstance& s = Skinned(truss, skin, At(10, 0, 0));
    // c pushed by (0.3, 0.2, 0.5), then a quarter turn about z and a shift.
    const std::vector<Vec3> dented = {{0.5f, -0.2f, 0.3f}, {0.5f, 1.8f, 0.3f}, {-0.7f, 0.6f, 0.8f}};
    Place(dented, Soft().position);
    ASSERT_EQ(s.UpdateBones(1.0f), 7);
    s.Update(1.0f);
    for (int32_t i = 0; i < 7; ++i) {
        const Vec3 expected = Follow(TriangleNodes, dented, SamplePoints[size_t(i)]);
        ExpectNear(Pos(s, i), expected, 0.03f, "vertex " + std::to_string(i));
    }
    // The mesh corners at the nodes land on the dented nodes.
    for (int32_t i = 0; i < 3; ++i) ExpectNear(Pos(s, i), dented[size_t(i)], 0.02f, "node " + std::to_string(i));
    // Far from the unmoved rest positions.
    EXPECT_GT(Platform::Length(Pos(s, 2) - SamplePoints[2]), 1.0f);
}

// Between the steps the nodes are blended in each transform's frame.
TEST_F(SkinInstance, BonesAtAFractionOfTheStep) {
    KvSkinInstance& s = Skinned(truss, skin);
    const std::vector<Vec3> before = {{0, 0, 0}, {2, 0, 0}, {0.5f, 1, 0}};
    const std::vector<Vec3> after = {{0, 0, 0}, {2, 0, 0}, {1.5f, 1, 0.4f}};
    Place(before, Soft().pposition);
    Place(after, Soft().position);
    s.Update(0.5f);
    const std::vector<Vec3> halfway = {{0, 0, 0}, {2, 0, 0}, {1.0f, 1, 0.2f}};
    for (int32_t i = 0; i < 7; ++i) {
        ExpectNear(Pos(s, i), Follow(TriangleNodes, halfway, SamplePoints[size_t(i)]), 0.03f, std::to_string(i));
    }
    // The previous transform moved the object's frame: offsets are read on its axes.
    const Mat4 turned{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    Soft().previous = turned;
    std::vector<Vec3> turnedBefore;
    for (const Vec3& p : before) turnedBefore.push_back(Platform::TransformDirection(turned, p));
    Place(turnedBefore, Soft().pposition);
    Place(before, Soft().position);
    s.Update(0.0f);
    for (int32_t i = 0; i < 7; ++i) {
        ExpectNear(Pos(s, i), SamplePoints[size_t(i)], 0.03f, "frame of the previous step");
    }
}

TEST_F(SkinInstance, NormalsAndTangentsTurnWithTheFace) {
    std::vector<Vec4> tangents(SamplePoints.size(), Vec4{1, 0, 0, -1});
    KvMesh* tangentMesh = Mesh(SamplePoints, tangents);
    KvSkin* tangentSkin = Skin(truss, tangentMesh);
    KvSkinInstance& s = Skinned(truss, tangentSkin);
    EXPECT_EQ(s.tangents.Length, 0);
    // The face turned a quarter about z.
    const std::vector<Vec3> turned = {{0, 0, 0}, {0, 2, 0}, {-1, 0.5f, 0}};
    Place(turned, Soft().position);
    s.Update(1.0f);
    ASSERT_EQ(s.tangents.Length, 7);
    for (int32_t i = 0; i < 7; ++i) {
        ExpectNear(Xyz(s.normals[i]), {0, 0, 1}, 2 * Estimate);
        ExpectNear(Xyz(s.tangents[i]), {0, 1, 0}, 2 * Estimate);
        EXPECT_NEAR(s.tangents[i].w, -1.0f, 1e-6f) << "handedness carried over";
    }
    std::vector<Vec3> p(3), n(3);
    std::vector<Vec4> t(3, Vec4{9, 9, 9, 9});
    s.Compute(p.data(), n.data(), t.data(), 2, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[size_t(i)], Xyz(s.positions[2 + i]));
        EXPECT_EQ(n[size_t(i)], Xyz(s.normals[2 + i]));
        EXPECT_EQ(t[size_t(i)], s.tangents[2 + i]);
    }
}

TEST_F(SkinInstance, WithoutSoftBodyOrBonesNothingMoves) {
    // No truss instance: no bone update and no blend.
    const uint32_t bare = KvWorldOps::CreateObject(world, At(0, 0, 0));
    KvSkinInstance& lone = *world->skins.Get(KvWorldOps::AttachSkin(world, bare, skin)).instance;
    EXPECT_EQ(lone.UpdateBones(0.5f), -1);
    lone.Update(0.5f);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(lone.positions[i], (Vec4{0, 0, 0, 0}));

    // No enveloped face: empty slots, vertices keep their values, the box stays empty.
    KvTruss* plain = Truss(TriangleNodes, {{0, 1, 2, 0.0f}});
    KvSkinInstance& s = Skinned(plain, Skin(plain, mesh));
    s.positions[3] = Vec4{7, 7, 7, 0};
    ASSERT_EQ(s.UpdateBones(1.0f), 7);
    Vec3 mn, mx;
    s.Blend(0, 7, mn, mx);
    EXPECT_EQ(s.positions[3], (Vec4{7, 7, 7, 0}));
    EXPECT_EQ(s.positions[0], (Vec4{0, 0, 0, 0}));
    EXPECT_GT(mn.x, mx.x);
}

// Counts that disagree are blended over the smallest: a mesh grown or a
// binding rebuilt after the spawn never overruns the instance's arrays.
TEST_F(SkinInstance, DisagreeingCountsBlendTheSmallest) {
    KvSkinInstance& s = Skinned(truss, skin);
    ASSERT_EQ(s.positions.Length, 7);
    std::vector<Vec3> more = SamplePoints;
    more.insert(more.end(), SamplePoints.begin(), SamplePoints.end());
    std::vector<Vec3> normals(more.size(), Vec3{0, 0, 1});
    mesh->AllocateVertices(int32_t(more.size()));
    mesh->SetVertices(more.data(), normals.data(), nullptr, 0, int32_t(more.size()));
    EXPECT_EQ(s.UpdateBones(1.0f), 7);
    // The binding rebuilt with two bones and fourteen vertices.
    KvTruss* two = Truss({{0, 0, 0}, {2, 0, 0}, {0.5f, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 10.0f}, {0, 1, 3, 10.0f}});
    skin->Setup(two->ID, mesh->ID, true);
    ASSERT_EQ(skin->VertexCount(), 14);
    ASSERT_EQ(skin->BoneCount(), 2);
    EXPECT_EQ(s.UpdateBones(1.0f), 7);
    EXPECT_EQ(s.boneTransform.Length, 2);
    Vec3 mn, mx;
    s.Blend(0, 14, mn, mx);
    // A mesh smaller than the binding.
    mesh->AllocateVertices(3);
    EXPECT_EQ(s.UpdateBones(1.0f), 3);
}

TEST_F(SkinInstance, ChunksOfAThousandAndTwentyFourAndTheirBoxes) {
    std::vector<Vec3> grid;
    for (int i = 0; i < 2500; ++i)
        grid.push_back(Vec3{float(i % 50) * 0.04f, float(i / 50) * 0.02f, float(i % 7) * 0.1f});
    KvMesh* big = Mesh(grid);
    KvSkinInstance& s = Skinned(truss, Skin(truss, big));
    const int32_t count = s.UpdateBones(1.0f);
    ASSERT_EQ(count, 2500);

    KvArray<KvSkinChunk> chunks{};
    KvSkinInstance::AppendChunks(chunks, &s, count);
    ASSERT_EQ(chunks.Length, 3);
    const int32_t bounds[3][2] = {{0, 1024}, {1024, 2048}, {2048, 2500}};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(chunks[c].skin, &s);
        EXPECT_EQ(chunks[c].start, bounds[c][0]);
        EXPECT_EQ(chunks[c].end, bounds[c][1]);
    }
    for (int c = 0; c < 3; ++c) KvSkinInstance::BlendChunk(chunks[c]);
    EXPECT_EQ(s.blended, 0);
    KvSkinInstance::MergeChunks(chunks);
    EXPECT_EQ(s.blended, 1);

    Vec3 mn, mx;
    s.Blend(0, count, mn, mx);
    EXPECT_EQ(s.boundsMin, mn) << "the union of the chunk boxes is the whole box";
    EXPECT_EQ(s.boundsMax, mx);
    // Each chunk's box covers only its own vertices.
    Vec3 cmn, cmx;
    s.Blend(1024, 2048, cmn, cmx);
    EXPECT_EQ(Xyz(chunks[1].min), cmn);
    EXPECT_EQ(Xyz(chunks[1].max), cmx);

    KvArray<KvSkinChunk> none{};
    KvSkinInstance::AppendChunks(none, &s, 0);
    KvSkinInstance::AppendChunks(none, &s, -1);
    EXPECT_EQ(none.Length, 0);
    chunks.Dispose();
}

TEST_F(SkinInstance, MergeStartsEachSkinFromItsFirstChunk) {
    KvSkinInstance& a = Skinned(truss, skin);
    KvSkinInstance& b = Skinned(truss, skin);
    a.boundsMin = Vec3{-100, -100, -100};
    const float nan = std::nanf("");
    KvArray<KvSkinChunk> chunks{};
    chunks.Add(KvSkinChunk{&a, 0, 1, {1, 2, 3, 0}, {4, 5, 6, 0}});
    chunks.Add(KvSkinChunk{&a, 1, 2, {0, nan, 4, 0}, {5, 4, nan, 0}});
    chunks.Add(KvSkinChunk{&b, 0, 1, {7, 7, 7, 0}, {8, 8, 8, 0}});
    KvSkinInstance::MergeChunks(chunks);
    EXPECT_EQ(a.boundsMin, (Vec3{0, 2, 3})) << "a NaN keeps the value";
    EXPECT_EQ(a.boundsMax, (Vec3{5, 5, 6}));
    EXPECT_EQ(b.boundsMin, (Vec3{7, 7, 7}));
    EXPECT_EQ(b.boundsMax, (Vec3{8, 8, 8}));
    EXPECT_EQ(a.blended, 1);
    EXPECT_EQ(b.blended, 1);
    chunks.Dispose();
}

TEST_F(SkinInstance, ComputeSkinningThroughTheApi) {
    int32_t worldID = -1, objectID = -1, bareID = -1, trussInstance = -1, skinInstance = -1;
    ASSERT_EQ(KvCreateWorld(worldID), 0);
    EXPECT_EQ(0, KvWorldCreateObject(worldID, At(0, 0, 0), objectID));
    EXPECT_EQ(0, KvWorldCreateObject(worldID, At(0, 0, 0), bareID));
    EXPECT_EQ(0, KvWorldObjectAttachTruss(worldID, objectID, int32_t(truss->ID), trussInstance));
    EXPECT_EQ(0, KvWorldObjectAttachSkin(worldID, objectID, int32_t(skin->ID), skinInstance));
    KvWorld* w = KvGlobals::Get()->worlds.Get(uint32_t(worldID)).P;
    KvSkinInstance& s = *w->skins.Get(uint32_t(skinInstance)).instance;
    s.Update(1.0f);

    Vec3 p[2] = {{9, 9, 9}, {9, 9, 9}}, n[2] = {{9, 9, 9}, {9, 9, 9}};
    Vec4 t[2] = {{9, 9, 9, 9}, {9, 9, 9, 9}};
    int32_t dead = -1;
    EXPECT_EQ(0, KvCreateWorld(dead));
    EXPECT_EQ(0, KvDestroyWorld(dead));
    EXPECT_EQ(KvWorldObjectComputeSkinning(dead, 12345, p, n, t, 0, 2), 1);
    EXPECT_EQ(KvWorldObjectComputeSkinning(worldID, 12345, p, n, t, 0, 2), 2);
    EXPECT_EQ(KvWorldObjectComputeSkinning(worldID, bareID, p, n, t, 0, 2), 6);
    EXPECT_EQ(p[0], (Vec3{9, 9, 9}));
    EXPECT_EQ(KvWorldObjectComputeSkinning(worldID, objectID, p, n, t, 3, 2), 0);
    EXPECT_EQ(p[0], Xyz(s.positions[3]));
    EXPECT_EQ(n[1], Xyz(s.normals[4]));
    EXPECT_EQ(t[0], (Vec4{9, 9, 9, 9})) << "no tangents in this skin";
    EXPECT_EQ(KvDestroyWorld(worldID), 0);
}

} // namespace
