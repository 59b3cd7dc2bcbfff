#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "DesignFixture.h"
#include "runtime/design/KvTrussDesigner.h"

using Platform::Vec3;

namespace {

Platform::Mesh MeshOf(const std::vector<Vec3>& _vertices, const std::vector<uint32_t>& _triangles) {
    Platform::Mesh mesh;
    mesh.SetVertices(_vertices);
    mesh.SetTriangles(_triangles);
    return mesh;
}

std::vector<std::pair<int32_t, int32_t>> LinkPairs(const KvTrussDesigner& _designer) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (const auto& link : _designer.links) pairs.emplace_back(link->node0, link->node1);
    return pairs;
}

} // namespace

TEST(KvTrussDesignerMesh, ACubeOf24VerticesGives8Nodes12FacesAnd18Links) {
    auto truss = std::make_shared<KvTruss>();
    KvTrussDesigner designer(truss);
    const Platform::Mesh cube = DesignTest::SplitBox(1);
    ASSERT_EQ(cube.vertexCount(), 24);
    designer.CreateFromMesh(cube);
    EXPECT_EQ(designer.nodes.size(), 8u);
    EXPECT_EQ(designer.faces.size(), 12u);
    ASSERT_EQ(designer.links.size(), 18u);

    // Every link is a distinct edge: the 12 cube edges and one diagonal per side.
    std::set<std::pair<int32_t, int32_t>> edges;
    int diagonals = 0;
    for (const auto& link : designer.links) {
        edges.insert(std::minmax(link->node0, link->node1));
        const float length =
            Platform::Distance(designer.nodes[link->node0]->position, designer.nodes[link->node1]->position);
        diagonals += length > 1.0f;
    }
    EXPECT_EQ(edges.size(), 18u);
    EXPECT_EQ(diagonals, 6);
    for (const auto& node : designer.nodes) EXPECT_EQ(node->mass, 1.0f);
    EXPECT_EQ(designer.links[0]->stiffness, 1000000.0f);
    EXPECT_EQ(designer.faces[0]->envelope, 0.1f);

    // The asset changes only when the handles are written.
    EXPECT_EQ(truss->nodeCount(), 0);
    designer.UpdateHandles();
    EXPECT_EQ(truss->nodeCount(), 8);
    EXPECT_EQ(truss->linkCount(), 18);
    EXPECT_EQ(truss->faceCount(), 12);
}

TEST(KvTrussDesignerMesh, WeldingKeepsTheFirstPositionAndNumbersAfterTheNodesThere) {
    KvTrussDesigner designer;
    designer.CreateNode({5.0f, 5.0f, 5.0f}, 3.0f);
    // Vertices 0 and 2 weld (9e-6 m apart, below the 1e-5 m weld distance); 3 is 2e-5 m from 1 and stays.
    designer.CreateFromMesh(
        MeshOf({{0, 0, 0}, {1, 0, 0}, {0.000009f, 0, 0}, {1, 0.00002f, 0}, {0, 1, 0}}, {0, 1, 4, 2, 4, 3}));
    ASSERT_EQ(designer.nodes.size(), 5u);
    EXPECT_EQ(designer.nodes[1]->position, (Vec3{0, 0, 0}));
    EXPECT_EQ(designer.nodes[3]->position, (Vec3{1, 0.00002f, 0}));
    EXPECT_EQ(designer.nodes[0]->mass, 3.0f);
    ASSERT_EQ(designer.faces.size(), 2u);
    EXPECT_EQ(designer.faces[0]->Name(), "F(1,2,4)");
    EXPECT_EQ(designer.faces[1]->Name(), "F(1,4,3)");
    // Edge 4-1 of the first triangle comes back reversed in the second, so only the second makes it.
    EXPECT_EQ(LinkPairs(designer), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {2, 4}, {1, 4}, {4, 3}, {3, 1}}));
}

TEST(KvTrussDesignerMesh, EdgesRepeatedInTheSameDirectionGiveOneLinkEach) {
    KvTrussDesigner designer;
    designer.CreateFromMesh(MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(designer.nodes.size(), 3u);
    EXPECT_EQ(designer.faces.size(), 2u);
    EXPECT_EQ(designer.links.size(), 6u);
}

TEST(KvTrussDesignerMesh, TrianglesThatWeldIntoALineOrAPointAreLeftOut) {
    KvTrussDesigner designer;
    // The second triangle's corners 3 and 1 weld into one node.
    designer.CreateFromMesh(MeshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2, 2, 1, 3, 0, 0, 0}));
    EXPECT_EQ(designer.nodes.size(), 3u);
    EXPECT_EQ(designer.faces.size(), 1u);
    EXPECT_EQ(designer.links.size(), 3u);
    for (const auto& link : designer.links) EXPECT_NE(link->node0, link->node1);
}

TEST(KvTrussDesignerMesh, AFinerBoxGivesTheClosedSurfaceCounts) {
    KvTrussDesigner designer;
    designer.CreateFromMesh(DesignTest::SplitBox(3));
    // A closed surface: V - E + F = 2 and each edge on two triangles.
    const std::size_t v = designer.nodes.size();
    const std::size_t f = designer.faces.size();
    const std::size_t e = designer.links.size();
    EXPECT_EQ(v, 56u); // 6 * 16 - 12 * 4 + 8
    EXPECT_EQ(f, 108u);
    EXPECT_EQ(e, 3 * f / 2);
    EXPECT_EQ(v + f, e + 2);
}
