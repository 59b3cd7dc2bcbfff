/*
 * Checks how a skin is bound to a truss and a mesh. Each face with a usable envelope and a proper
 * area becomes a bone with a binding matrix, and each mesh vertex gets four slots of bone index
 * and weight. The early tests build the records through the fixture and read the skin's arrays
 * directly; the last one goes through the public API and also covers missing records.
 */
#include "SkinFixture.h"
#include "engine/api/KvApi.h"
#include "engine/math/KvMath.h"

using namespace LattixTest;

namespace {

constexpr float Eps = 1e-6f;

// The four influences of one vertex, heaviest first. Unused slots hold KvNone with weight 0, so a
// reader must check the index before using it to look up a bone.
struct Slots {
    uint32_t bone[4];
    float weight[4];
};

Slots VertexSlots(const KvSkin& _skin, int32_t _v) {
    Slots s{};
    for (int k = 0; k < 4; ++k) {
        s.bone[k] = _skin.vertexBones[4 * _v + k];
        s.weight[k] = _skin.vertexWeights[4 * _v + k];
    }
    return s;
}

void ExpectSlots(const Slots& _s, const std::vector<uint32_t>& _bones, const std::vector<float>& _weights,
                 const std::string& _what) {
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(_s.bone[k], _bones[size_t(k)]) << _what << " slot " << k;
        EXPECT_NEAR(_s.weight[k], _weights[size_t(k)], Eps) << _what << " slot " << k;
    }
}

using SkinBinding = SkinTest;

TEST_F(SkinBinding, OneFaceBoneMeasuresAndRestFrame) {
    KvTruss* truss = Truss(TriangleNodes, {{0, 1, 2, 1.0f}});
    KvSkin* skin = Skin(truss, Mesh({{0, 0, 0}}));
    ASSERT_EQ(skin->BoneCount(), 1);
    EXPECT_EQ(skin->boneFace[0], 0u);
    EXPECT_EQ(skin->boneWidth[0], 2.0f);
    EXPECT_EQ(skin->boneHeight[0], 1.0f);
    EXPECT_EQ(skin->boneSkew[0], 0.5f);
    // The binding undoes the rest frame: axes (1,0,0), (0,0,1), (0,-1,0) at the centroid.
    const Mat4 frame{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {2.5f * 0.33333334f, 0.33333334f, 0, 1}};
    // The fourth column of the frame is the centroid, a third of the corner sums 2.5 and 1. The
    // comparison walks 16 floats from c0.x, so it relies on Mat4 keeping its columns packed.
    const Mat4 product = KvMath::mul(skin->boneBinding[0], frame);
    const Mat4 identity = Mat4::Identity();
    const float* p = &product.c0.x;
    const float* e = &identity.c0.x;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(p[i], e[i], Eps) << i;
}

// One face, envelope 2: weights fall off with the distance from the face.
TEST_F(SkinBinding, OneFaceWeights) {
    KvTruss* truss = Truss(TriangleNodes, {{0, 1, 2, 2.0f}});
    // A raw weight is 1 - distance / envelope, so the first vertex gets 1 - 1 / 2 = 0.5 before
    // normalising. The last one is beyond the envelope and falls back to bone 0 with full weight,
    // so it still follows the truss.
    KvSkin* skin = Skin(truss, Mesh({{0.5f, 0.3f, 1.0f}, {0.5f, 0.3f, 0}, {5, 5, 5}}));
    ASSERT_EQ(skin->VertexCount(), 3);
    // Half the envelope away: 0.5 normalised to 1.
    ExpectSlots(VertexSlots(*skin, 0), {0, KvNone, KvNone, KvNone}, {1, 0, 0, 0}, "half the envelope");
    ExpectSlots(VertexSlots(*skin, 1), {0, KvNone, KvNone, KvNone}, {1, 0, 0, 0}, "on the face");
    ExpectSlots(VertexSlots(*skin, 2), {0, KvNone, KvNone, KvNone}, {1, 0, 0, 0}, "out of reach");
}

// Two faces of a folded pair: equal weights keep bone order; the nearer face
// weighs more; beyond every envelope bone 0 wins even when bone 1 is nearer.
TEST_F(SkinBinding, TwoFacesWeights) {
    const std::vector<Vec3> nodes = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {11, 0, 0}, {10, 1, 0}};
    KvTruss* truss = Truss(nodes, {{0, 1, 2, 1.0f}, {3, 4, 5, 1.0f}});
    // Vertices 1 and 2 have raw weights 0.75 and 0.5, each from a single face, and both normalise
    // to 1. Vertex 3 is 3 away from face 1, past its envelope of 1, so the fallback picks bone 0
    // without comparing distances.
    KvSkin* skin = Skin(truss, Mesh({{5.5f, 0.2f, 0}, {0.2f, 0.2f, 0.25f}, {10.2f, 0.2f, 0.5f}, {10.2f, 0.2f, 3}}));
    ASSERT_EQ(skin->BoneCount(), 2);
    // Vertex 0 lies 4.5 from both faces: out of reach of both, bone 0 alone.
    ExpectSlots(VertexSlots(*skin, 0), {0, KvNone, KvNone, KvNone}, {1, 0, 0, 0}, "between");
    ExpectSlots(VertexSlots(*skin, 1), {0, KvNone, KvNone, KvNone}, {1, 0, 0, 0}, "near face 0");
    ExpectSlots(VertexSlots(*skin, 2), {1, KvNone, KvNone, KvNone}, {1, 0, 0, 0}, "near face 1");
    ExpectSlots(VertexSlots(*skin, 3), {0, KvNone, KvNone, KvNone}, {1, 0, 0, 0}, "beyond face 1");
}

TEST_F(SkinBinding, SharedWeightsInFallingOrderAndTheFifthBone) {
    // Five parallel faces below the origin at depths 0.2, 0.4, 0.2, 0.6 and 0.1.
    std::vector<Vec3> nodes;
    std::vector<FaceSpec> faces;
    const float depth[5] = {0.2f, 0.4f, 0.2f, 0.6f, 0.1f};
    for (uint32_t f = 0; f < 5; ++f) {
        const float z = -depth[f];
        // The origin projects inside each triangle, so its distance to a face is exactly the depth
        // and the raw weight is 1 - depth.
        nodes.insert(nodes.end(), {{-1, -1, z}, {1, -1, z}, {0, 1, z}});
        faces.push_back({3 * f, 3 * f + 1, 3 * f + 2, 1.0f});
    }
    KvTruss* truss = Truss(nodes, faces);
    KvSkin* skin = Skin(truss, Mesh({{0, 0, 0}}));
    ASSERT_EQ(skin->BoneCount(), 5);
    // Weights 0.8, 0.6, 0.8, 0.4, 0.9: bone 4 pushes out bone 3; bones 0 and 2 tie in index order.
    const float sum = ((0.9f + 0.8f) + 0.8f) + 0.6f;
    ExpectSlots(VertexSlots(*skin, 0), {4, 0, 2, 1}, {0.9f / sum, 0.8f / sum, 0.8f / sum, 0.6f / sum}, "five");
}

TEST_F(SkinBinding, NoEnvelopedFaceMeansNoBonesAndEmptySlots) {
    KvTruss* truss = Truss(TriangleNodes, {{0, 1, 2, 0.0f}});
    KvSkin* skin = Skin(truss, Mesh({{0, 0, 0}, {1, 1, 1}}));
    EXPECT_EQ(skin->BoneCount(), 0);
    ASSERT_EQ(skin->VertexCount(), 2);
    // Without any bone the fallback to bone 0 has nothing to point at, so the slots stay empty,
    // yet the vertices are still counted.
    for (int32_t v = 0; v < 2; ++v)
        ExpectSlots(VertexSlots(*skin, v), {KvNone, KvNone, KvNone, KvNone}, {0, 0, 0, 0}, "none");
}

// A face whose corners lie on a line (or on one point) has no frame: it
// becomes no bone instead of a NaN one.
TEST_F(SkinBinding, DegenerateEnvelopedFacesAreSkipped) {
    const std::vector<Vec3> nodes = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}};
    // Face 0 is collinear and face 1 repeats one node, so just face 2 yields a bone. Bones are
    // numbered without gaps: slots hold bone index 0, and boneFace leads back to face 2.
    KvTruss* truss = Truss(nodes, {{0, 1, 2, 1.0f}, {0, 0, 0, 1.0f}, {0, 1, 3, 1.0f}});
    KvSkin* skin = Skin(truss, Mesh({{0.2f, 0.2f, 0.5f}}));
    ASSERT_EQ(skin->BoneCount(), 1);
    EXPECT_EQ(skin->boneFace[0], 2u);
    ExpectSlots(VertexSlots(*skin, 0), {0, KvNone, KvNone, KvNone}, {1, 0, 0, 0}, "the one bone");
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite((&skin->boneBinding[0].c0.x)[i]));
}

TEST_F(SkinBinding, SetupThroughTheApi) {
    int32_t truss = -1, mesh = -1, skin = -1;
    EXPECT_EQ(0, KvCreateTruss(truss));
    const Vec3 p[3] = {{0, 0, 0}, {2, 0, 0}, {0.5f, 1, 0}};
    const float m[3] = {1, 1, 1};
    EXPECT_EQ(0, KvTrussSetNodeCount(truss, 3));
    EXPECT_EQ(0, KvTrussSetNodes(truss, p, m, 0, 3));
    const int32_t faces[3] = {0, 1, 2}, matter[1] = {0};
    const float envelope[1] = {1};
    EXPECT_EQ(0, KvTrussSetFaceCount(truss, 1));
    EXPECT_EQ(0, KvTrussSetFaces(truss, faces, matter, envelope, 0, 1));
    EXPECT_EQ(0, KvCreateMesh(mesh));
    const Vec3 v[2] = {{0, 0, 0.5f}, {9, 9, 9}}, n[2] = {{0, 0, 1}, {0, 0, 1}};
    EXPECT_EQ(0, KvMeshSetVertexCount(mesh, 2));
    EXPECT_EQ(0, KvMeshSetVertices(mesh, v, n, nullptr, 0, 2));
    EXPECT_EQ(0, KvCreateSkin(skin));

    int32_t count = -1;
    EXPECT_EQ(KvSkinSetup(skin, truss, mesh, 0), 0);
    EXPECT_EQ(0, KvSkinGetBoneCount(skin, count));
    EXPECT_EQ(count, 0) << "without build only the handles are stored";
    // Any non-zero value asks for a build; 7 shows that the flag is not compared with 1.
    EXPECT_EQ(KvSkinSetup(skin, truss, mesh, 7), 0);
    EXPECT_EQ(0, KvSkinGetBoneCount(skin, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(0, KvSkinGetVertexCount(skin, count));
    EXPECT_EQ(count, 2);
    int32_t bones[8];
    float weights[8];
    EXPECT_EQ(0, KvSkinGetVertices(skin, bones, weights, 0, 2));
    EXPECT_EQ(bones[0], 0);
    // An empty slot, KvNone inside the record, reaches the caller as -1.
    EXPECT_EQ(bones[1], -1);
    EXPECT_EQ(weights[0], 1.0f);

    // A missing record leaves the binding as it was; a missing skin answers 6.
    int32_t dead = -1;
    // Creating and destroying a mesh yields a handle that was once valid but now finds no record.
    EXPECT_EQ(0, KvCreateMesh(dead));
    EXPECT_EQ(0, KvDestroyMesh(dead));
    // A return of 0 does not prove a rebuild. The old bones and vertices stay, but the skin
    // already stores the dead mesh handle, so handles and binding can disagree afterwards.
    EXPECT_EQ(KvSkinSetup(skin, truss, dead, 1), 0);
    EXPECT_EQ(0, KvSkinGetBoneCount(skin, count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(0, KvSkinGetVertexCount(skin, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(KvSkinSetup(dead, truss, mesh, 1), 6);
    const KvSkin* record = KvGlobals::Get()->skins.Get(uint32_t(skin)).P;
    EXPECT_EQ(record->meshID, uint32_t(dead)) << "the handles are stored unchecked";

    EXPECT_EQ(0, KvDestroySkin(skin));
    EXPECT_EQ(0, KvDestroyMesh(mesh));
    EXPECT_EQ(0, KvDestroyTruss(truss));
}

} // namespace
