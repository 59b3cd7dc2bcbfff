/*
 * Checks the truss asset as a container: counts taken from array lengths, count writers that
 * resize the matching arrays together, look-up of named sets, and identity. A link takes two
 * entries in linkNodes and a face three in faceNodes. Tests start from an empty truss or from the
 * tetrahedron with its 4 nodes, 6 links and 4 faces.
 */
#include <gtest/gtest.h>

#include "../TrussFixture.h"
#include "runtime/assets/KvTruss.h"

using RuntimeTest::Tetrahedron;

TEST(KvTruss, StartsWithEveryArrayEmpty) {
    KvTruss t;
    EXPECT_EQ(t.nodeCount(), 0);
    EXPECT_EQ(t.linkCount(), 0);
    EXPECT_EQ(t.faceCount(), 0);
    EXPECT_TRUE(t.nodesSet.empty() && t.linkStretching.empty() && t.faceMatter.empty());
}

TEST(KvTruss, CountsRoundOddLengthsDown) {
    KvTruss t;
    // Five entries make two links with one left over, and the seven below make two faces with one
    // left over.
    t.linkNodes = {0, 1, 1, 2, 2};
    t.faceNodes = {0, 1, 2, 0, 2, 3, 1};
    EXPECT_EQ(t.linkCount(), 2);
    EXPECT_EQ(t.faceCount(), 2);
}

TEST(KvTruss, LinkCountWriterZeroFillsEveryPerLinkArrayAndLeavesSets) {
    KvTruss t;
    // Index 7 is past the three links made below, yet the set has to stay as it is.
    t.linksSet = {{"Steer_L0", {7}}};
    t.nodesSet = {{"Reference", {0, 1, 2}}};
    t.setLinkCount(3);
    EXPECT_EQ(t.linkNodes, std::vector<int32_t>(6, 0));
    for (const std::vector<float>* a :
         {&t.linkLength, &t.linkStiffness, &t.linkDamping, &t.linkElastic, &t.linkBreaking, &t.linkStretching})
        EXPECT_EQ(*a, std::vector<float>(3, 0.0f));
    EXPECT_EQ(t.linkFlags, std::vector<int32_t>(3, 0));
    EXPECT_EQ(t.linksSet, (std::vector<KvTruss::NamedSet>{{"Steer_L0", {7}}}));
    EXPECT_EQ(t.nodesSet.size(), 1u);
}

TEST(KvTruss, CountWritersKeepLeadingEntries) {
    auto t = Tetrahedron();
    // Grows from 4 to 5: old nodes stay and the new one gets a zero position and mass.
    t->setNodeCount(5);
    ASSERT_EQ(t->nodeCount(), 5);
    EXPECT_EQ(t->nodePosition[1], (Platform::Vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(t->nodePosition[4], (Platform::Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(t->nodeMass[4], 0.0f);
    t->setFaceCount(2);
    EXPECT_EQ(t->faceNodes, (std::vector<int32_t>{0, 2, 1, 0, 1, 3}));
    EXPECT_EQ(t->faceMatter, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(t->faceEnvelope.size(), 2u);
    EXPECT_EQ(t->faceFlags.size(), 2u);
    t->setLinkCount(1);
    EXPECT_EQ(t->linkNodes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(t->linkStretching, (std::vector<float>{0.25f}));
    // The sets point at indices beyond the new counts; the writers leave them.
    EXPECT_EQ(t->linksSet[0].indices, (std::vector<int32_t>{3, 4}));
}

TEST(KvTruss, FindTakesTheFirstSetOfExactlyThatName) {
    KvTruss t;
    // The lower-case entry comes first to show that case counts, and the repeated name to show
    // that the earlier set wins.
    t.nodesSet = {{"reference", {9}}, {"Reference", {0, 1, 2}}, {"Reference", {3, 4}}};
    t.linksSet = {{"Steer_R1", {5}}};
    t.facesSet = {{"Roof", {1, 2}}};
    ASSERT_NE(t.FindNodeSet("Reference"), nullptr);
    EXPECT_EQ(*t.FindNodeSet("Reference"), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(t.FindNodeSet("REFERENCE"), nullptr);
    EXPECT_EQ(t.FindLinkSet("Steer_R1"), &t.linksSet[0].indices); // the set's own list
    EXPECT_EQ(t.FindLinkSet("Steer_R0"), nullptr);
    EXPECT_EQ(t.FindFaceSet("Roof"), &t.facesSet[0].indices);
    EXPECT_EQ(t.FindFaceSet(""), nullptr);
}

TEST(KvTruss, EveryTrussHasAnIdentityOfItsOwn) {
    KvTruss a, b;
    // A copy takes over the arrays but gets a fresh identity, so the identity tells objects apart,
    // not contents.
    KvTruss c = a;
    EXPECT_NE(a.identity(), b.identity());
    EXPECT_NE(a.identity(), c.identity());
}
