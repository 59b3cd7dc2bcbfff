/*
 * Exercises the record types directly, with numbers small enough to follow by hand: boxes of
 * meshes and convexes, adjacency of shapes, friction mixing, and the sample and region queries of
 * terrains. Some records are value-initialised locals that must be disposed at the end of the
 * test. Those that are looked up by ID come from the shared pools in KvGlobals and are destroyed
 * by ID, so they do not stay behind for later tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/containers/KvGlobals.h"
#include "engine/records/KvConvex.h"
#include "engine/records/KvMatter.h"
#include "engine/records/KvMesh.h"
#include "engine/records/KvShape.h"
#include "engine/records/KvTerrain.h"

using namespace Lattix;
using Platform::Vec3;

TEST(KvMesh, BoxOfTheStoredVerticesSkipsNaN) {
    KvMesh m{};
    m.AllocateVertices(3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is dropped per component, not per vertex: vertex 1 has no usable y, yet its x = 3 and z
    // = 4 still count. So x runs from -1 to 3, y from 0 to 2 and z from 2 to 4.
    Vec3 p[3] = {{-1, 0, 2}, {3, nan, 4}, {1, 2, nan}};
    Vec3 n[3] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    m.SetVertices(p, n, nullptr, 0, 3);
    EXPECT_EQ(m.centre.x, 1.0f);
    EXPECT_EQ(m.size.x, 4.0f);
    EXPECT_EQ(m.centre.y, 1.0f);
    EXPECT_EQ(m.size.y, 2.0f);
    EXPECT_EQ(m.centre.z, 3.0f);
    EXPECT_EQ(m.position[0].w, 1.0f);
    EXPECT_EQ(m.normal[0].w, 0.0f);
    EXPECT_FALSE(m.HasTangents());

    // The box covers just the range passed in: a count of 0 empties it although three vertices are
    // still allocated. The size is then minus infinity, so users of it must not assume a
    // non-negative value.
    m.SetVertices(p, n, nullptr, 0, 0);
    EXPECT_EQ(m.centre.x, 0.0f);
    EXPECT_TRUE(std::isinf(m.size.x) && m.size.x < 0);
    m.Dispose();
}

TEST(KvConvex, SettingVerticesSetsTheBox) {
    KvConvex c{};
    c.AllocateVertices(2);
    Vec3 p[2] = {{-1, -2, -3}, {1, 2, 5}};
    c.SetVertices(p, 0, 2);
    EXPECT_EQ(c.centre.z, 1.0f);
    EXPECT_EQ(c.size.y, 4.0f);
    c.Dispose();
}

TEST(KvShape, EdgeNeighboursOfTwoFacesSharingAnEdge) {
    KvShape s{};
    s.Init();
    // 0-1-2 and 2-1-3 share edge 1-2, wound consistently.
    const uint32_t faces[] = {0, 1, 2, 2, 1, 3};
    s.BuildAdjacency(faces, 2);
    // One entry per face corner: entry 3 * f + k is the edge leaving corner k of face f. Edge 1-2
    // of face 0 meets 2-1 of face 1, so each stores the other's remaining corner, 3 and 0.
    ASSERT_EQ(s.edgeNeighbs.Length, 6);
    EXPECT_EQ(s.edgeNeighbs[0], KvNone); // 0-1
    EXPECT_EQ(s.edgeNeighbs[1], 3u);     // 1-2: far corner of the other face
    EXPECT_EQ(s.edgeNeighbs[2], KvNone); // 2-0
    EXPECT_EQ(s.edgeNeighbs[3], 0u);     // 2-1
    EXPECT_EQ(s.edgeNeighbs[4], KvNone);

    // The same edge in the same direction is not a neighbour.
    const uint32_t same[] = {0, 1, 2, 1, 2, 3};
    s.BuildAdjacency(same, 2);
    EXPECT_EQ(s.edgeNeighbs[1], KvNone);
    s.Dispose();
}

TEST(KvShape, VertexNeighbourListsSkipTheFacesOwnEdges) {
    KvShape s{};
    s.Init();
    // A fan around vertex 0: 0-1-2, 0-2-3, 0-3-1.
    const uint32_t faces[] = {0, 1, 2, 0, 2, 3, 0, 3, 1};
    s.BuildAdjacency(faces, 3);
    // An offset gives the start of that corner's list in vertexNeighbs, and KvNone ends the list.
    ASSERT_EQ(s.vertexNeighbsOffset.Length, 9);
    // Corner 0 of face 0 (vertex 0, own neighbours 1 and 2): only 3 remains.
    uint32_t at = s.vertexNeighbsOffset[0];
    EXPECT_EQ(s.vertexNeighbs[at], 3u);
    EXPECT_EQ(s.vertexNeighbs[at + 1], KvNone);
    // Corner 1 of face 0 (vertex 1, own 2 and 0): vertex 3 through face 2.
    at = s.vertexNeighbsOffset[1];
    EXPECT_EQ(s.vertexNeighbs[at], 3u);
    EXPECT_EQ(s.vertexNeighbs[at + 1], KvNone);
    s.Dispose();
}

TEST(KvShape, TerrainResourceBoxSpansOriginAndExtents) {
    KvGlobals* g = KvGlobals::Get();
    KvTerrain* t = KvRecordCreate(g->terrains);
    // Each axis spans 0 and the extent in either order, so -2 gives -2 to 0; NaN collapses to 0 to
    // 0.
    t->extents = Vec3{10.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()};
    KvShape* s = KvRecordCreate(g->shapes);
    s->Init();
    s->Bind(KvShapeTerrain, t->ID);
    KvBounds b = s->ResourceBounds();
    EXPECT_EQ(b.min.x, 0.0f);
    EXPECT_EQ(b.max.x, 10.0f);
    EXPECT_EQ(b.min.y, -2.0f);
    EXPECT_EQ(b.max.y, 0.0f);
    EXPECT_EQ(b.min.z, 0.0f);
    EXPECT_EQ(b.max.z, 0.0f);
    KvRecordDestroy(g->shapes, s->ID);
    KvRecordDestroy(g->terrains, t->ID);
}

TEST(KvMatter, CombineFriction) {
    KvGlobals* g = KvGlobals::Get();
    float st = 0, sl = 0;
    KvMatter::CombineFriction(KvNone, 0x12340000u, st, sl);
    EXPECT_EQ(st, 0.5f);
    EXPECT_EQ(sl, 0.5f);

    KvMatter* m = KvRecordCreate(g->matters);
    m->staticFriction = 0.8f;
    m->slidingFriction = 0.9f;
    KvMatter::CombineFriction(m->ID, m->ID, st, sl);
    EXPECT_FLOAT_EQ(st, 0.8f);
    EXPECT_EQ(sl, st); // never above the static value

    KvMatter* n = KvRecordCreate(g->matters);
    n->staticFriction = 0.2f;
    n->slidingFriction = 0.1f;
    // The results are geometric means, sqrt(0.16) = 0.4 and sqrt(0.09) = 0.3. The cap to the
    // static value applies to the result, not to the inputs: cutting m's 0.9 to 0.8 first would
    // give about 0.283.
    KvMatter::CombineFriction(m->ID, n->ID, st, sl);
    EXPECT_EQ(st, std::sqrt(0.8f * 0.2f));
    EXPECT_EQ(sl, std::sqrt(0.9f * 0.1f));
    KvRecordDestroy(g->matters, m->ID);
    KvRecordDestroy(g->matters, n->ID);
}

namespace {

// Owns a heightmap for the length of a scope. Sample (x, z) has index x + _sx * z, and these
// extents place it at position (x, z) with its height unscaled.
struct Terrain {
    KvTerrain t{};
    Terrain(uint32_t _sx, uint32_t _sz, std::vector<float> _heights) {
        t.AllocateHeightmap(_sx, _sz);
        t.SetHeightmap(_heights.data(), 0, 0, _sx, _sz);
        t.extents = Vec3{float(_sx - 1), 1.0f, float(_sz - 1)}; // one metre per cell
    }
    ~Terrain() { t.Dispose(); }
};

} // namespace

TEST(KvTerrain, PointsAndHeightmapBlocks) {
    Terrain flat(4, 4, std::vector<float>(16, 0.0f));
    float block[4] = {1, 2, 3, 4};
    flat.t.SetHeightmap(block, 1, 1, 2, 2);
    // A block at (1, 1) in a grid 4 wide starts at 1 + 4 * 1 = 5, and its second row at 9.
    const int written[4] = {5, 6, 9, 10};
    for (int i = 0; i < 16; ++i) {
        bool expected = std::find(std::begin(written), std::end(written), i) != std::end(written);
        EXPECT_EQ(flat.t.heightmap[i] != 0.0f, expected) << i;
    }
    EXPECT_EQ(flat.t.heightmap[10], 4.0f);
    float back[4] = {};
    flat.t.GetHeightmap(back, 1, 1, 2, 2);
    EXPECT_EQ(back[2], 3.0f);

    Vec3 p = flat.t.Point(2, 1);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 1.0f);
    Vec3 q = flat.t.Point(6u);
    EXPECT_EQ(q.x, p.x);
    EXPECT_EQ(q.z, p.z);
}

TEST(KvTerrain, PointRegionOnAFlatGridAcceptsUpAndRefusesTilted) {
    Terrain flat(3, 3, std::vector<float>(9, 0.0f));
    EXPECT_TRUE(flat.t.CheckPointRegion(4, Vec3{0, 1, 0}));
    EXPECT_FALSE(flat.t.CheckPointRegion(4, Vec3{0.3f, 0.95f, 0}));
    // A corner sample has neighbours on one side only.
    EXPECT_TRUE(flat.t.CheckPointRegion(0, Vec3{-0.6f, 0.8f, 0}));
    EXPECT_FALSE(flat.t.CheckPointRegion(0, Vec3{0.6f, 0.8f, 0}));
}

TEST(KvTerrain, EdgeRegionOnARidgeAValleyAndAnOpenSide) {
    // 2 x 2 samples; the cell diagonal 0-3 uses samples 1 and 2 as third corners.
    Terrain ridge(2, 2, {1.0f, 0.0f, 0.0f, 1.0f});
    // From the middle of the edge to sample 1 is (0.5, -1, -0.5). Its dot product with up is -1,
    // accepted; with (1, 0.1, -1) it is 0.9, refused. The order of the two ends does not matter.
    EXPECT_TRUE(ridge.t.CheckEdgeRegion(0, 3, Vec3{0, 1, 0}));
    EXPECT_TRUE(ridge.t.CheckEdgeRegion(3, 0, Vec3{0, 1, 0}));
    EXPECT_FALSE(ridge.t.CheckEdgeRegion(0, 3, Vec3{1.0f, 0.1f, -1.0f}));  // into the triangle with sample 1
    EXPECT_FALSE(ridge.t.CheckEdgeRegion(0, 3, Vec3{-1.0f, 0.1f, 1.0f}));  // into the one with sample 2

    // A valley edge is no place for a normal that points up.
    Terrain valley(2, 2, {0.0f, 1.0f, 1.0f, 0.0f});
    EXPECT_FALSE(valley.t.CheckEdgeRegion(0, 3, Vec3{0, 1, 0}));

    // Edge 0-1 has no triangle on its low side and sample 3's on the high side.
    Terrain flat(2, 2, {0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(flat.t.CheckEdgeRegion(0, 1, Vec3{0, 0.8f, -0.6f}));
    EXPECT_FALSE(flat.t.CheckEdgeRegion(0, 1, Vec3{0, 0.8f, 0.6f}));

    // An index difference other than 1, size.x and size.x + 1.
    Terrain wide(3, 3, std::vector<float>(9, 0.0f));
    EXPECT_FALSE(wide.t.CheckEdgeRegion(0, 5, Vec3{0, 1, 0}));
    // Samples 2 and 4 are the other diagonal of their cell, which no triangle uses: with size.x =
    // 3 just 1, 3 and 4 are edge differences.
    EXPECT_FALSE(wide.t.CheckEdgeRegion(2, 4, Vec3{0, 1, 0}));
    EXPECT_FALSE(wide.t.CheckEdgeRegion(4, 4, Vec3{0, 1, 0}));
}
