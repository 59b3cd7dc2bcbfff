#include <cmath>
#include <cstring>
#include <set>

#include "GenerationFixture.h"

using namespace LattixTest;

namespace {

// Right triangles with legs 0.4 (A's, facing down) and 1.6 (B's, facing up): at these
// sizes the normal estimate is exact enough that parallel faces count as anti-parallel.
std::vector<Vec3> DownTriangle(float _y) { return {{0, _y, 0}, {0.4f, _y, 0}, {0, _y, 0.4f}}; }
const std::vector<Vec3> FloorTriangle = {{-0.4f, 0, -0.4f}, {-0.4f, 0, 1.2f}, {1.2f, 0, -0.4f}};
const std::vector<Vec3> BigFloor = {{-0.8f, 0, -0.8f}, {-0.8f, 0, 2.4f}, {2.4f, 0, -0.8f}};
const std::vector<uint32_t> OneFace = {0, 1, 2};

constexpr float Epsilon = 1.1920929e-7f;

std::vector<Vec3> Scaled(const std::vector<Vec3>& _p, float _s, Vec3 _offset) {
    std::vector<Vec3> out;
    for (const Vec3& p : _p) out.push_back(p * _s + _offset);
    return out;
}

template <typename T> void ExpectPair(const T& _p, const Vec3& _n, float _d, float _f0, float _f1) {
    ExpectNear(_p.n, _n, 1e-5f);
    // Closest-feature weights use the bare reciprocal estimate: distances are good to
    // about 0.2 %.
    EXPECT_NEAR(_p.d, _d, 5e-5f);
    EXPECT_FLOAT_EQ(_p.f0, _f0);
    EXPECT_FLOAT_EQ(_p.f1, _f1);
    EXPECT_EQ(_p.i, (Vec3{0, 0, 0}));
}

} // namespace

// ---- what reaches generation ------------------------------------------------------------

TEST_F(GenerationTest, OnlyATrussAgainstABoundShapeGetsPoints) {
    const uint32_t soft = Soft(DownTriangle(0.005f), OneFace, 0.0f);
    const uint32_t mesh = MeshObject(FloorTriangle, OneFace, 0.0f);
    const uint32_t unbound = KvWorldOps::CreateObject(world, At(0, 0, 0));
    KvWorldOps::AttachShape(world, unbound, Shape(KvShapeUnbound, KvNone, 0.0f, {}));

    EXPECT_FALSE(Contact(soft, mesh).Empty());
    // A mesh as A, and an unbound B: the old points are thrown away and none come.
    for (const auto& [a, b] : {std::pair{mesh, soft}, std::pair{soft, unbound}}) {
        KvContact& c = Contact(a, b);
        c.Append(KvKindNX, NXPoint{0, {0, 1, 0}, -0.1f, 0.5f, 0.5f, {}});
        c.Compute(0.005f);
        EXPECT_TRUE(c.Empty());
    }
}

TEST_F(GenerationTest, FarPairsGiveNothing) {
    for (float height : {0.05f, 1.0f, -1.0f}) {
        const uint32_t soft = Soft(DownTriangle(height), OneFace, 0.01f);
        EXPECT_TRUE(Contact(soft, MeshObject(FloorTriangle, OneFace, 0.01f)).Empty()) << height;
        EXPECT_TRUE(Contact(soft, Soft(FloorTriangle, {0, 1, 2}, 0.01f)).Empty()) << height;
    }
}

TEST_F(GenerationTest, FacesWithoutMatterNeverCollide) {
    const std::vector<uint32_t> none = {KvNone};
    EXPECT_TRUE(
        Contact(Soft(DownTriangle(0.005f), OneFace, 0.0f, none), MeshObject(FloorTriangle, OneFace, 0.0f)).Empty());
    EXPECT_TRUE(
        Contact(Soft(DownTriangle(0.005f), OneFace, 0.0f), MeshObject(FloorTriangle, OneFace, 0.0f, none)).Empty());
    EXPECT_TRUE(Contact(Soft(DownTriangle(0.005f), OneFace, 0.0f), Soft(FloorTriangle, OneFace, 0.0f, none)).Empty());
    EXPECT_TRUE(Contact(Soft(DownTriangle(0.005f), OneFace, 0.0f, none), Soft(FloorTriangle, OneFace, 0.0f)).Empty());
}

TEST_F(GenerationTest, FacesTurnedTheSameWayGiveNothingEvenCrossing) {
    // B's floor wound the other way faces down like A, and A dips through it.
    const std::vector<Vec3> crossing = {{0, -0.02f, 0}, {0.4f, 0.02f, 0}, {0, 0.02f, 0.4f}};
    const std::vector<uint32_t> flipped = {0, 2, 1};
    EXPECT_TRUE(Contact(Soft(crossing, OneFace, 0.0f), MeshObject(FloorTriangle, flipped, 0.0f)).Empty());
    EXPECT_TRUE(Contact(Soft(crossing, OneFace, 0.0f), Soft(FloorTriangle, flipped, 0.0f)).Empty());
}

// ---- against a static or rigid-borne mesh --------------------------------------------

TEST_F(GenerationTest, TriangleRestingOnAMeshPushesEachCorner) {
    for (const bool rigid : {false, true}) {
        SCOPED_TRACE(rigid);
        const uint32_t wood = Matter(0.81f, 0.36f);
        const uint32_t ice = Matter(0.25f, 0.64f), rubber = Matter(0.49f, 0.49f);
        const uint32_t soft = Soft(DownTriangle(0.015f), OneFace, 0.004f, {0}, {wood});
        // Face slot 3 of two matters picks the second.
        const uint32_t mesh = MeshObject(FloorTriangle, OneFace, 0.006f, {3}, {ice, rubber});
        if (rigid) CarryOnRigid(mesh);
        const KvContact& c = Contact(soft, mesh);
        const int16_t kind = rigid ? KvKindNXRigid : KvKindNX;
        EXPECT_EQ(Kinds(c), (std::vector<int16_t>{kind, kind, kind}));
        const std::vector<NXPoint> points = All<NXPoint>(c, kind);
        ASSERT_EQ(points.size(), 3u);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(points[k].a0, k);
            // sqrt(0.81 * 0.49) = 0.63 static; sqrt(0.36 * 0.49) = 0.42 sliding.
            ExpectPair(points[k], {0, 1, 0}, 0.015f - 0.9f * 0.01f, 0.63f, 0.42f);
        }
    }
}

TEST_F(GenerationTest, ShapesWithoutMattersUseTheDefaultFriction) {
    const uint32_t wood = Matter(0.81f, 0.36f);
    const KvContact& c =
        Contact(Soft(DownTriangle(0.005f), OneFace, 0.0f), MeshObject(FloorTriangle, OneFace, 0.0f, {0}, {wood}));
    const NXPoint p = c.Read<NXPoint>(c.Find(KvKindNX, 0));
    EXPECT_FLOAT_EQ(p.f0, std::sqrt(0.5f * 0.81f));
    EXPECT_FLOAT_EQ(p.f1, std::sqrt(0.5f * 0.36f));
}

TEST_F(GenerationTest, PenetratingCornerIsPushedOutAlongTheMeshNormal) {
    const std::vector<Vec3> dipping = {{0, 0.03f, 0}, {0.4f, 0.03f, 0}, {0, -0.02f, 0.4f}};
    const KvContact& c = Contact(Soft(dipping, OneFace, 0.01f), MeshObject(FloorTriangle, OneFace, 0.01f));
    const std::vector<NXPoint> points = All<NXPoint>(c, KvKindNX);
    ASSERT_EQ(Kinds(c), (std::vector<int16_t>{KvKindNX}));
    EXPECT_EQ(points[0].a0, 2u);
    // The expanding polytope's normal is scaled by the bare estimate: unit to 0.2 %.
    ExpectNear(points[0].n, {0, 1, 0}, 3e-3f);
    EXPECT_NEAR(points[0].d, -0.02f - 0.018f, 1e-4f);
}

TEST_F(GenerationTest, CubeRestingOnAMeshPushesItsBottomNodesOnly) {
    const float h = 0.008f;
    const uint32_t cube = Soft(Scaled(CubeNodes, 0.4f, {0, h, 0}), CubeFaces, 0.002f);
    const KvContact& c = Contact(cube, MeshObject(BigFloor, OneFace, 0.003f));
    std::set<uint32_t> nodes;
    for (const Entry& e : Records(c)) {
        ASSERT_EQ(e.kind, KvKindNX);
        const NXPoint p = c.Read<NXPoint>(e.at);
        nodes.insert(p.a0);
        ExpectPair(p, {0, 1, 0}, h - 0.0045f, 0.5f, 0.5f);
    }
    EXPECT_EQ(Records(c).size(), 4u);
    EXPECT_EQ(nodes, (std::set<uint32_t>{0, 1, 4, 5}));
}

// A's lowest corner P hangs over corner v1, or over the middle of edge v2-v1 or v1-v0, of
// mesh face (v0, v2, v1). The neighbour faces (v1, v2, v3) and (v0, v1, v4) never collide,
// and their far corners v3 and v4 rise or fall. A raised neighbour owns the normal there,
// so the point is dropped.
struct RegionCase {
    const char* name;
    Vec3 p;
    float v3;
    bool kept;
};

class MeshRegionTest : public GenerationTest, public ::testing::WithParamInterface<RegionCase> {};

TEST_P(MeshRegionTest, VertexAndEdgePointsNeedTheirRegion) {
    const RegionCase& rc = GetParam();
    const Vec3 p = rc.p;
    const std::vector<Vec3> hanging = {p, p + Vec3{0.3f, 0.2f, 0}, p + Vec3{0, 0.2f, 0.3f}};
    const std::vector<Vec3> fan = {{0, 0, 0}, {1.6f, 0, 0}, {0, 0, 1.6f}, {1.6f, rc.v3, 1.6f}, {0.8f, rc.v3, -1.6f}};
    const uint32_t mesh = MeshObject(fan, {0, 2, 1, 1, 2, 3, 0, 1, 4}, 0.0f, {0, KvNone, KvNone});
    const KvContact& c = Contact(Soft(hanging, OneFace, 0.0f), mesh);
    if (!rc.kept) {
        EXPECT_TRUE(c.Empty());
        return;
    }
    ASSERT_EQ(Kinds(c), (std::vector<int16_t>{KvKindNX}));
    const NXPoint q = c.Read<NXPoint>(c.Find(KvKindNX, 0));
    EXPECT_EQ(q.a0, 0u);
    ExpectPair(q, {0, 1, 0}, p.y, 0.5f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Generation, MeshRegionTest,
                         ::testing::Values(RegionCase{"VertexBelowRisingNeighbour", {1.6f, 0.005f, 0}, 0.8f, false},
                                           RegionCase{"VertexAtFallingNeighbour", {1.6f, 0.005f, 0}, -0.8f, true},
                                           RegionCase{"VertexOfAFlatQuad", {1.6f, 0.005f, 0}, 0.0f, true},
                                           RegionCase{"EdgeBelowRisingNeighbour", {0.8f, 0.005f, 0.8f}, 0.8f, false},
                                           RegionCase{"EdgeAtFallingNeighbour", {0.8f, 0.005f, 0.8f}, -0.8f, true},
                                           RegionCase{"LastEdgeBelowRisingNeighbour", {0.8f, 0.005f, 0}, 0.8f, false},
                                           RegionCase{"LastEdgeAtFallingNeighbour", {0.8f, 0.005f, 0}, -0.8f, true}),
                         [](const ::testing::TestParamInfo<RegionCase>& _info) {
                             return std::string(_info.param.name);
                         });

TEST_F(GenerationTest, MeshEdgeUnderAWholeFaceGivesFacePointsOnA) {
    // A mesh ridge from inside A's face out through A's corner 0; its face falls away.
    const std::vector<Vec3> ridge = {{0.08f, 0, 0.08f}, {0.3f, -0.5f, -0.5f}, {-0.08f, 0, -0.08f}};
    for (const bool rigid : {false, true}) {
        SCOPED_TRACE(rigid);
        const uint32_t soft = Soft(DownTriangle(0.005f), OneFace, 0.0f);
        const uint32_t mesh = MeshObject(ridge, OneFace, 0.0f);
        if (rigid) CarryOnRigid(mesh);
        const KvContact& c = Contact(soft, mesh);
        const int16_t kind = rigid ? KvKindFXRigid : KvKindFX;
        ASSERT_EQ(Kinds(c), (std::vector<int16_t>{kind, kind}));
        const std::vector<FXPoint> points = All<FXPoint>(c, kind);
        for (const FXPoint& q : points) {
            EXPECT_EQ(std::set<uint32_t>({q.a0, q.a1, q.a2}), (std::set<uint32_t>{0, 1, 2}));
            ExpectPair(q, {0, 1, 0}, 0.005f, 0.5f, 0.5f);
        }
        // The ridge's inner end over A's face, and the truss corner it leaves through.
        ExpectNear(FacePoint(soft, points[0].a0, points[0].a1, points[0].a2, points[0].s, points[0].t),
                   {0.08f, 0.005f, 0.08f}, 1e-3f);
        ExpectNear(FacePoint(soft, points[1].a0, points[1].a1, points[1].a2, points[1].s, points[1].t), P(soft, 0),
                   1e-6f);
    }
}

TEST_F(GenerationTest, MeshEdgeCrossingAFaceEdgeGivesAnEdgePoint) {
    // The ridge leaves A's face through edge 2-0 at z = 0.04.
    const std::vector<Vec3> ridge = {{0.04f, 0, 0.04f}, {0.3f, -0.5f, -0.5f}, {-0.2f, 0, 0.04f}};
    const uint32_t soft = Soft(DownTriangle(0.005f), OneFace, 0.0f);
    const KvContact& c = Contact(soft, MeshObject(ridge, OneFace, 0.0f));
    ASSERT_EQ(Kinds(c), (std::vector<int16_t>{KvKindFX, KvKindEX}));
    const EXPoint e = c.Read<EXPoint>(c.Find(KvKindEX, 0));
    EXPECT_EQ(std::set<uint32_t>({e.a0, e.a1}), (std::set<uint32_t>{0, 2}));
    ExpectNear(EdgePoint(soft, e.a0, e.a1, e.s), {0, 0.005f, 0.04f}, 1e-5f);
    ExpectPair(e, {0, 1, 0}, 0.005f, 0.5f, 0.5f);
}

// ---- reach ------------------------------------------------------------------------------

TEST_F(GenerationTest, ReachEndsAtShiftPlusPadInclusive) {
    const std::vector<Vec3> a = DownTriangle(0.02f);
    KvContact::Features f;
    ASSERT_TRUE(KvContact::FaceFaceContact(a.data(), 0.0f, FloorTriangle.data(), 0.0f, 1.0f, f));
    // The largest shift that just reaches, and the one below it.
    float shift = f.d - 0.01f;
    while (shift + 0.01f < f.d) shift = std::nextafter(shift, 1.0f);
    while (shift + 0.01f > f.d) shift = std::nextafter(shift, 0.0f);
    ASSERT_EQ(shift + 0.01f, f.d);
    float shorter = shift;
    while (!(shorter + 0.01f < f.d)) shorter = std::nextafter(shorter, 0.0f);

    const uint32_t soft = Soft(a, OneFace, 0.0f);
    const uint32_t mesh = MeshObject(FloorTriangle, OneFace, 0.0f);
    ShapeOf(soft).shift = shift;
    EXPECT_EQ(Records(Contact(soft, mesh)).size(), 3u);
    ShapeOf(soft).shift = shorter;
    EXPECT_TRUE(Contact(soft, mesh).Empty());
    // Both shapes' shifts count.
    ShapeOf(soft).shift = shorter - 0.001f;
    ShapeOf(mesh).shift = 0.002f;
    EXPECT_EQ(Records(Contact(soft, mesh)).size(), 3u);
}

TEST(KvContactSeparation, PlaneGapIsStrictAndMeasuredAlongTheUnitNormal) {
    // Normal of length 2: the points lie 0.5 and more above the plane.
    const Vec3 o{0, 0, 0}, n{0, 2, 0};
    const Vec3 p0{0, 0.5f, 0}, p1{1, 0.75f, 0}, p2{0, 1, 1};
    EXPECT_FALSE(KvContact::PlaneSeparation(o, n, p0, p1, p2, 4.0f, 0.25f));
    EXPECT_TRUE(KvContact::PlaneSeparation(o, n, p0, p1, p2, 4.0f, 0.2f));
    EXPECT_TRUE(KvContact::PlaneSeparation(o, n, -p0, -p1, -p2, 4.0f, 0.2f));
    // Straddling the plane is never separated.
    EXPECT_FALSE(KvContact::PlaneSeparation(o, n, -p0, p1, p2, 4.0f, 0.0f));
}

TEST(KvContactSeparation, BoxGapOrEitherPlaneSeparates) {
    const Vec3 a[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const Vec3 beside[3] = {{1.5f, 0, 0}, {2.5f, 0, 0}, {1.5f, 0, 1}};
    EXPECT_TRUE(KvContact::Separated(a, beside, 0.4f));
    EXPECT_FALSE(KvContact::Separated(a, beside, 0.5f));
    // Inside the box of a sloping triangle, 0.8 / sqrt(2) = 0.566 off its plane.
    const Vec3 slope[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    const Vec3 off[3] = {{0.1f, 0.1f, 0.9f}, {0.2f, 0.1f, 0.9f}, {0.1f, 0.15f, 0.95f}};
    EXPECT_TRUE(KvContact::Separated(slope, off, 0.5f));
    EXPECT_TRUE(KvContact::Separated(off, slope, 0.5f));
    EXPECT_FALSE(KvContact::Separated(slope, off, 0.6f));
}

// ---- against another soft body ---------------------------------------------------------

TEST_F(GenerationTest, OverlappingSoftFacesAreClippedIntoSeveralPoints) {
    const float h = 0.005f;
    const uint32_t a = Soft(DownTriangle(h), OneFace, 0.0f);
    // B's corner 0 lies under A; A's long edge crosses B's edges 0-1 and 2-0.
    const uint32_t b = Soft({{0.12f, 0, 0.12f}, {0.12f, 0, 0.52f}, {0.52f, 0, 0.12f}}, OneFace, 0.0f);
    const KvContact& c = Contact(a, b);
    ASSERT_EQ(Kinds(c), (std::vector<int16_t>{KvKindFN, KvKindEE, KvKindEE}));

    const FNPoint fn = c.Read<FNPoint>(c.Find(KvKindFN, 0));
    EXPECT_EQ(fn.b0, 0u);
    ExpectNear(FacePoint(a, fn.a0, fn.a1, fn.a2, fn.s, fn.t), {0.12f, h, 0.12f}, 1e-3f);
    ExpectPair(fn, {0, 1, 0}, h, 0.5f, 0.5f);

    const std::vector<EEPoint> ee = All<EEPoint>(c, KvKindEE);
    const uint32_t edges[2][4] = {{1, 2, 0, 1}, {1, 2, 2, 0}};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(ee[k].a0, edges[k][0]);
        EXPECT_EQ(ee[k].a1, edges[k][1]);
        EXPECT_EQ(ee[k].b0, edges[k][2]);
        EXPECT_EQ(ee[k].b1, edges[k][3]);
        // The two edge points cross, one above the other.
        const Vec3 pa = EdgePoint(a, ee[k].a0, ee[k].a1, ee[k].s);
        const Vec3 pb = EdgePoint(b, ee[k].b0, ee[k].b1, ee[k].t);
        EXPECT_NEAR(pa.x, pb.x, 1e-5f);
        EXPECT_NEAR(pa.z, pb.z, 1e-5f);
        ExpectPair(ee[k], fn.n, fn.d, 0.5f, 0.5f);
    }
}

TEST_F(GenerationTest, SoftCornerOverASoftFaceGivesANodeFacePoint) {
    const std::vector<Vec3> tilted = {{0.1f, 0.005f, 0.1f}, {0.5f, 0.2f, 0.1f}, {0.1f, 0.2f, 0.5f}};
    const uint32_t wood = Matter(0.81f, 0.36f), ice = Matter(0.25f, 0.64f);
    const uint32_t a = Soft(tilted, OneFace, 0.0f, {0}, {wood});
    const uint32_t b = Soft(FloorTriangle, OneFace, 0.0f, {0}, {ice});
    const KvContact& c = Contact(a, b);
    ASSERT_EQ(Kinds(c), (std::vector<int16_t>{KvKindNF}));
    const NFPoint q = c.Read<NFPoint>(c.Find(KvKindNF, 0));
    EXPECT_EQ(q.a0, 0u);
    EXPECT_EQ(std::set<uint32_t>({q.b0, q.b1, q.b2}), (std::set<uint32_t>{0, 1, 2}));
    // The closest-feature weights sum to 1 only to within the estimate.
    ExpectNear(FacePoint(b, q.b0, q.b1, q.b2, q.s, q.t), {0.1f, 0, 0.1f}, 2e-3f);
    // sqrt(0.81 * 0.25) = 0.45; sqrt(0.36 * 0.64) = 0.48 is capped by it.
    ExpectPair(q, {0, 1, 0}, 0.005f, 0.45f, 0.45f);
}

// ---- against a terrain ------------------------------------------------------------------

// A 3 x 3 terrain with cells of 0.4, flat at y = 0, its origin at (-0.4, 0, -0.4).
class TerrainGenerationTest : public GenerationTest {
protected:
    uint32_t terrain = KvNone;
    void SetUp() override {
        GenerationTest::SetUp();
        terrain = TerrainObject(3, 3, std::vector<float>(9, 0.0f), {0.8f, 1.0f, 0.8f}, {-0.4f, 0, -0.4f}, 0.002f,
                                {Matter(0.25f, 0.64f)});
    }
    // A small triangle facing down at height h; `_x`, `_z` is its first corner.
    uint32_t Small(float _x, float _z, float _h = 0.006f, float _margin = 0.003f) {
        return Soft({{_x, _h, _z}, {_x + 0.1f, _h, _z}, {_x + 0.1f, _h, _z + 0.1f}}, OneFace, _margin, {0},
                    {Matter(0.81f, 0.36f)});
    }
};

TEST_F(TerrainGenerationTest, TriangleOverACellPushesEachCorner) {
    const KvContact& c = Contact(Small(-0.2f, -0.35f), terrain);
    ASSERT_EQ(Kinds(c), (std::vector<int16_t>{KvKindNX, KvKindNX, KvKindNX}));
    const std::vector<NXPoint> points = All<NXPoint>(c, KvKindNX);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(points[k].a0, k);
        ExpectPair(points[k], {0, 1, 0}, 0.006f - 0.0045f, 0.45f, 0.45f);
    }
}

TEST_F(TerrainGenerationTest, SunkenCornerIsPushedOutAlongTheTerrainNormal) {
    const std::vector<Vec3> dipping = {{-0.2f, 0.02f, -0.35f}, {-0.1f, 0.02f, -0.35f}, {-0.1f, -0.01f, -0.25f}};
    const KvContact& c = Contact(Soft(dipping, OneFace, 0.003f), terrain);
    ASSERT_EQ(Kinds(c), (std::vector<int16_t>{KvKindNX}));
    const NXPoint q = c.Read<NXPoint>(c.Find(KvKindNX, 0));
    EXPECT_EQ(q.a0, 2u);
    ExpectNear(q.n, {0, 1, 0}, 3e-3f);
    EXPECT_NEAR(q.d, -0.01f - 0.0045f, 1e-4f);
}

TEST_F(TerrainGenerationTest, OnlyRealCellsAreTested) {
    struct Case {
        float x, z;
        size_t points;
    };
    // Over the first and the last cell; then just off each side of the grid, within reach
    // of its border but with the box (no margin) at or beyond the first or last sample.
    const Case cases[] = {{-0.2f, -0.35f, 3}, {0.2f, 0.05f, 3}, {-0.5f, 0.0f, 0}, {0.4f, 0.0f, 0},
                          {0.402f, 0.0f, 0},  {0.0f, -0.5f, 0}, {0.0f, 0.4f, 0},  {-0.502f, 0.0f, 0}};
    for (const Case& k : cases) {
        EXPECT_EQ(Records(Contact(Small(k.x, k.z, 0.002f, 0.0f), terrain)).size(), k.points) << k.x << ", " << k.z;
    }
}

TEST_F(TerrainGenerationTest, TrianglesPastTheHeightmapAreSkipped) {
    // Both triangles of the first cell use sample 4.
    KvTerrain& t = *ShapeOf(terrain).GetTerrain();
    const uint32_t soft = Small(-0.2f, -0.35f);
    t.heightmap.Length = 4;
    EXPECT_TRUE(Contact(soft, terrain).Empty());
    t.heightmap.Length = 5;
    EXPECT_EQ(Records(Contact(soft, terrain)).size(), 3u);
    t.heightmap.Length = 9;
}

// The same grid with its first sample column raised to 1: cell column 0 is a steep slope
// facing +x, column 1 flat. `Local` places a point in the terrain's frame.
class TerrainWallTest : public TerrainGenerationTest {
protected:
    uint32_t wall = KvNone;
    void SetUp() override {
        TerrainGenerationTest::SetUp();
        wall = TerrainObject(3, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0}, {0.8f, 1.0f, 0.8f}, {-0.4f, 0, -0.4f}, 0.002f);
    }
    static Vec3 Local(float _x, float _y, float _z) { return Vec3{_x - 0.4f, _y, _z - 0.4f}; }
};

TEST_F(TerrainWallTest, NoTriangleJoinsTheEndOfARowToTheNextRow) {
    // Facing up just under where a triangle from sample 2 (end of row 0) to samples 6 and 3
    // (starts of rows 2 and 1) would run; the real slope and floor face the same way.
    const std::vector<Vec3> under = {Local(0.58f, 0.245f, 0.13f), Local(0.58f, 0.245f, 0.17f),
                                     Local(0.62f, 0.245f, 0.13f)};
    EXPECT_TRUE(Contact(Soft(under, OneFace, 0.0f), wall).Empty());
}

TEST_F(TerrainWallTest, EdgePointsNeedTheirRegion) {
    // A's low edge lies inside the slope, just off the foot where the floor begins; the
    // floor's edge there would push it into the slope. The slope faces A's way: no point.
    const Vec3 p = Local(0.396f, 0.004f, 0.1f);
    const std::vector<Vec3> leaning = {p, p + Vec3{0.06f, 0.3f, 0}, p + Vec3{0, 0, 0.2f}};
    EXPECT_TRUE(Contact(Soft(leaning, OneFace, 0.0f), wall).Empty());
}

TEST_F(TerrainGenerationTest, FarBoxesStopBeforeAnyCell) {
    // Far off the grid and not a number: nothing, and no cell index is formed.
    const uint32_t soft = Small(-0.2f, -0.35f);
    for (float x : {1e30f, -1e30f, std::nanf("")}) {
        world->ObjectBounds(soft).min.x = x;
        world->ObjectBounds(soft).max.x = x;
        EXPECT_TRUE(Contact(soft, terrain).Empty()) << x;
    }
}

// ---- against a convex -------------------------------------------------------------------

// A pyramid with its apex at (0.1, 0, 0.1) under A's vertex, edge or face, `gap` below it
// (negative: the apex pierces the face).
struct ConvexCase {
    const char* name;
    std::vector<Vec3> a;
    int16_t kind;
    float gap;
};

class ConvexGenerationTest : public GenerationTest, public ::testing::WithParamInterface<ConvexCase> {};

TEST_P(ConvexGenerationTest, ClosestFeatureOfTheFaceTakesThePush) {
    const ConvexCase& cc = GetParam();
    const std::vector<Vec3> pyramid = {
        {0.1f, 0, 0.1f}, {-0.4f, -0.4f, -0.4f}, {0.8f, -0.4f, -0.4f}, {-0.4f, -0.4f, 0.8f}, {0.8f, -0.4f, 0.8f}};
    const Vec3 apex{0.1f, cc.gap, 0.1f}; // as seen on A
    for (const bool rigid : {false, true}) {
        SCOPED_TRACE(rigid);
        const uint32_t soft = Soft(cc.a, OneFace, 0.002f, {0}, {Matter(0.81f, 0.36f)});
        const uint32_t convex = ConvexObject(pyramid, 0.001f, 0.003f, {Matter(0.25f, 0.64f)});
        if (rigid) CarryOnRigid(convex);
        const KvContact& c = Contact(soft, convex);
        const int16_t kind = int16_t(rigid ? cc.kind + 3 : cc.kind);
        ASSERT_EQ(Kinds(c), (std::vector<int16_t>{kind}));
        const int32_t at = c.Find(kind, 0);
        const float d = (cc.gap - 0.0045f) - 0.001f;
        if (cc.kind == KvKindNX) {
            const NXPoint q = c.Read<NXPoint>(at);
            EXPECT_EQ(q.a0, 0u);
            ExpectPair(q, {0, 1, 0}, d, 0.45f, 0.45f);
        } else if (cc.kind == KvKindEX) {
            const EXPoint q = c.Read<EXPoint>(at);
            EXPECT_EQ(std::set<uint32_t>({q.a0, q.a1}), (std::set<uint32_t>{0, 1}));
            ExpectNear(EdgePoint(soft, q.a0, q.a1, q.s), apex, 1e-4f);
            ExpectPair(q, {0, 1, 0}, d, 0.45f, 0.45f);
        } else {
            const FXPoint q = c.Read<FXPoint>(at);
            ExpectNear(FacePoint(soft, q.a0, q.a1, q.a2, q.s, q.t), apex, 2e-3f);
            ExpectNear(q.n, {0, 1, 0}, 3e-3f);
            EXPECT_NEAR(q.d, d, 5e-5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generation, ConvexGenerationTest,
    ::testing::Values(
        ConvexCase{"Vertex", {{0.1f, 0.008f, 0.1f}, {0.4f, 0.2f, 0.1f}, {0.1f, 0.2f, 0.4f}}, KvKindNX, 0.008f},
        ConvexCase{"Edge", {{-0.2f, 0.008f, 0.1f}, {0.6f, 0.008f, 0.1f}, {0.2f, 0.2f, 0.4f}}, KvKindEX, 0.008f},
        ConvexCase{"Face", DownTriangle(0.008f), KvKindFX, 0.008f},
        ConvexCase{"PiercedFace", DownTriangle(-0.01f), KvKindFX, -0.01f}),
    [](const ::testing::TestParamInfo<ConvexCase>& _info) { return std::string(_info.param.name); });

TEST_F(GenerationTest, ConvexBehindTheFaceGivesNothing) {
    // The pyramid's apex pokes up beside A, which faces away from it.
    const std::vector<Vec3> pyramid = {
        {0.1f, 0, 0.1f}, {-0.4f, -0.4f, -0.4f}, {0.8f, -0.4f, -0.4f}, {0.1f, -0.4f, 0.8f}};
    const std::vector<uint32_t> up = {0, 2, 1};
    EXPECT_TRUE(Contact(Soft(DownTriangle(0.005f), up, 0.0f), ConvexObject(pyramid, 0.0f, 0.0f)).Empty());
}

// ---- the stream ------------------------------------------------------------------------

TEST_F(GenerationTest, ASecondComputeReusesTheStream) {
    const uint32_t cube = Soft(Scaled(CubeNodes, 0.4f, {0, 0.004f, 0}), CubeFaces, 0.002f);
    KvContact& c = Contact(cube, MeshObject(BigFloor, OneFace, 0.003f));
    ASSERT_FALSE(c.Empty());
    const uint8_t* block = c.data.Ptr;
    const int32_t length = c.data.Length, capacity = c.data.Capacity;
    const std::vector<uint8_t> bytes(c.data.Ptr, c.data.Ptr + length);
    c.Compute(0.005f);
    EXPECT_EQ(c.data.Ptr, block);
    EXPECT_EQ(c.data.Capacity, capacity);
    ASSERT_EQ(c.data.Length, length);
    EXPECT_EQ(std::memcmp(c.data.Ptr, bytes.data(), size_t(length)), 0);
}
