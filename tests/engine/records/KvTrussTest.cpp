/*
 * Checks what a truss derives from the arrays it is given: inverse masses and a reference triangle
 * from the nodes, a conflict-free run of links from the node pairs, and a signed volume from the
 * faces. An owning wrapper allocates and fills one set of arrays at a time and disposes of the
 * truss at scope end. The link cases run from a table, and the last test writes partial ranges to
 * show that each array is offset by its own width.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/records/KvTruss.h"

using namespace Lattix;
using Platform::Vec3;

namespace {

// Each helper allocates before it sets, because the setters write into arrays that must already
// have the right length. Where the volume is read, Nodes is called before Faces, since the volume
// needs the positions behind the face indices.
struct OwnedTruss {
    KvTruss t{};
    ~OwnedTruss() { t.Dispose(); }

    void Nodes(const std::vector<Vec3>& _p) {
        std::vector<float> mass(_p.size(), 1.0f);
        t.AllocateNodes(int32_t(_p.size()));
        t.SetNodes(_p.data(), mass.data(), 0, int32_t(_p.size()));
    }

    void Links(const std::vector<uint32_t>& _pairs) {
        const int32_t n = int32_t(_pairs.size() / 2);
        std::vector<float> ones(size_t(n), 1.0f);
        t.AllocateLinks(n);
        t.SetLinks(_pairs.data(), ones.data(), ones.data(), ones.data(), ones.data(), ones.data(), 0, n);
    }

    void Faces(const std::vector<uint32_t>& _triples) {
        const int32_t n = int32_t(_triples.size() / 3);
        std::vector<uint32_t> matter(size_t(n), 0);
        std::vector<float> envelope(size_t(n), 0.0f);
        t.AllocateFaces(n);
        t.SetFaces(_triples.data(), matter.data(), envelope.data(), 0, n);
    }
};

// A unit cube, faces wound counter-clockwise seen from outside.
const std::vector<Vec3> CubeNodes = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
const std::vector<uint32_t> CubeFaces = {0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                         2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7};

} // namespace

TEST(KvTruss, NodesStoreInverseMassAndWZero) {
    OwnedTruss o;
    o.t.AllocateNodes(2);
    Vec3 p[2] = {{1, 2, 3}, {4, 5, 6}};
    float m[2] = {2.0f, 0.0f};
    // Mass is stored as 1 / m without a special case for zero: 2 gives 0.5, and 0 gives infinity
    // rather than 0.
    o.t.SetNodes(p, m, 0, 2);
    EXPECT_EQ(o.t.nodePosition[1].z, 6.0f);
    EXPECT_EQ(o.t.nodePosition[1].w, 0.0f);
    EXPECT_EQ(o.t.nodeIMass[0], 0.5f);
    EXPECT_TRUE(std::isinf(o.t.nodeIMass[1]));
}

TEST(KvTruss, ReferenceIsTheLargestTriangleFirstOnTies) {
    OwnedTruss o;
    // Triangle 0-3-4 has area 4.5; the next largest, 1-3-4 and 2-3-4, have 3.
    o.Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}, {0, 3, 0}});
    EXPECT_EQ(o.t.reference[0], 0u);
    EXPECT_EQ(o.t.reference[1], 3u);
    EXPECT_EQ(o.t.reference[2], 4u);

    // The corners of a square: four triangles of equal area, the first wins.
    OwnedTruss tie;
    tie.Nodes({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(tie.t.reference[0], 0u);
    EXPECT_EQ(tie.t.reference[1], 1u);
    EXPECT_EQ(tie.t.reference[2], 2u);
}

TEST(KvTruss, DegenerateNodesKeepReferenceAtZero) {
    OwnedTruss collinear;
    // Collinear nodes span no area and two nodes form no triangle, so three equal indices mean
    // that there is no usable reference.
    collinear.Nodes({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}});
    OwnedTruss two;
    two.Nodes({{0, 0, 0}, {1, 1, 1}});
    for (KvTruss* t : {&collinear.t, &two.t}) {
        EXPECT_EQ(t->reference[0], 0u);
        EXPECT_EQ(t->reference[1], 0u);
        EXPECT_EQ(t->reference[2], 0u);
    }
}

// Links are taken in groups of four, and simdLinks counts those in the leading groups where no two
// links share a node; the first conflict ends the count. A full group counts only when another
// link follows it, so n disjoint links give 4 * ((n - 1) / 4): 0 for four, 4 for eight, 8 for
// nine.
struct SimdCase {
    // Becomes the suffix of the test name, so GoogleTest needs it unique and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<uint32_t> pairs;
    uint32_t simdLinks;
};

class KvTrussSimdLinks : public ::testing::TestWithParam<SimdCase> {};

TEST_P(KvTrussSimdLinks, ConflictFreePrefix) {
    OwnedTruss o;
    o.Links(GetParam().pairs);
    EXPECT_EQ(o.t.simdLinks, GetParam().simdLinks);
}

std::vector<uint32_t> DisjointLinks(uint32_t _count) {
    std::vector<uint32_t> pairs;
    for (uint32_t i = 0; i < _count; ++i) {
        pairs.push_back(2 * i);
        pairs.push_back(2 * i + 1);
    }
    return pairs;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KvTrussSimdLinks,
    ::testing::Values(SimdCase{"four", DisjointLinks(4), 0}, SimdCase{"five", DisjointLinks(5), 4},
                      SimdCase{"eight", DisjointLinks(8), 4}, SimdCase{"nine", DisjointLinks(9), 8},
                      SimdCase{"sharedFirstTwo", {0, 1, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
                      // Second group conflicts: only the first counts.
                      SimdCase{"secondGroupShares", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 10, 11, 12, 13, 14, 15, 16}, 4},
                      // Nodes may repeat across groups.
                      SimdCase{"acrossGroups", {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7, 20, 21}, 8},
                      // A link from a node to itself is not seen as a conflict.
                      SimdCase{"selfLink", {0, 0, 2, 3, 4, 5, 6, 7, 8, 9}, 4}),
    [](const ::testing::TestParamInfo<SimdCase>& _info) { return std::string(_info.param.name); });

TEST(KvTruss, CubeVolumeIsOneOutwardAndMinusOneInward) {
    OwnedTruss o;
    o.Nodes(CubeNodes);
    o.Faces(CubeFaces);
    EXPECT_NEAR(o.t.volume, 1.0f, 1e-6f);

    // Whatever node the first face starts from.
    std::vector<uint32_t> rotated = CubeFaces;
    // Moves two whole triangles to the end, so winding is kept and the first face starts at node 4
    // instead of 0. The signed volume of a closed surface does not depend on where the sum starts.
    std::rotate(rotated.begin(), rotated.begin() + 6, rotated.end());
    OwnedTruss r;
    r.Nodes(CubeNodes);
    r.Faces(rotated);
    EXPECT_NEAR(r.t.volume, 1.0f, 1e-6f);

    std::vector<uint32_t> inward = CubeFaces;
    // Swapping two corners reverses the winding of a triangle, which flips the sign of its share
    // of the volume.
    for (size_t f = 0; f < inward.size(); f += 3) std::swap(inward[f + 1], inward[f + 2]);
    OwnedTruss i;
    i.Nodes(CubeNodes);
    i.Faces(inward);
    EXPECT_NEAR(i.t.volume, -1.0f, 1e-6f);
}

TEST(KvTruss, RangedLinksAndFacesUseTheirWidths) {
    OwnedTruss o;
    o.t.AllocateLinks(5);
    uint32_t nodes[4] = {10, 11, 12, 13};
    float values[2] = {7.0f, 8.0f};
    // Start 3 and count 2 are in links. Nodes take two entries per link, so they fill 6 to 9,
    // while the lengths fill 3 and 4.
    o.t.SetLinks(nodes, values, values, values, values, values, 3, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.t.linkNodes[i], 0u) << i;
    EXPECT_EQ(o.t.linkNodes[6], 10u);
    EXPECT_EQ(o.t.linkNodes[9], 13u);
    EXPECT_EQ(o.t.linkLength[4], 8.0f);
    uint32_t back[2];
    float l, s, d, e, st;
    o.t.GetLinks(back, &l, &s, &d, &e, &st, 3, 1);
    EXPECT_EQ(back[0], 10u);
    EXPECT_EQ(back[1], 11u);
    EXPECT_EQ(l, 7.0f);

    OwnedTruss f;
    f.Nodes(CubeNodes);
    f.t.AllocateFaces(3);
    uint32_t tri[3] = {1, 2, 3};
    uint32_t matter = 5;
    float env = 0.25f;
    f.t.SetFaces(tri, &matter, &env, 2, 1);
    EXPECT_EQ(f.t.faceNodes[6], 1u);
    EXPECT_EQ(f.t.faceNodes[8], 3u);
    EXPECT_EQ(f.t.faceMatter[2], 5u);
    EXPECT_EQ(f.t.faceEnvelop[2], 0.25f);
}
