#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DesignFixture.h"
#include "platform/base/Mat4.h"
#include "runtime/design/KvTrussDesigner.h"
#include "runtime/native/KvNative.h"

using Platform::Vec3;

namespace {

std::vector<std::string> LinkNames(const KvTrussDesigner& _designer) {
    std::vector<std::string> names;
    for (const auto& link : _designer.links) names.push_back(link->Name());
    return names;
}

// Nodes i at (i, 0, 0); links as given; one face and a set of each kind.
std::shared_ptr<KvTruss> Chain(int32_t _nodes, const std::vector<std::pair<int32_t, int32_t>>& _links) {
    auto truss = std::make_shared<KvTruss>();
    KvTrussDesigner designer(truss);
    for (int32_t i = 0; i < _nodes; ++i) designer.CreateNode({static_cast<float>(i), 0.0f, 0.0f}, 1.0f + i);
    for (auto [a, b] : _links) designer.CreateLink(a, b);
    designer.UpdateHandles();
    return truss;
}

// A rest position as a key: the box's nodes are distinct and exact.
using Key = std::tuple<float, float, float>;
Key KeyOf(Vec3 _p) { return {_p.x, _p.y, _p.z}; }

// The node positions after kicking the node at `_kicked` (a rest position) and
// advancing a weightless world, by rest position.
std::map<Key, Vec3> Simulate(const KvTruss& _truss, Vec3 _kicked, int _steps) {
    const int32_t world = KvNative::CreateWorld();
    KvNative::WorldSetGlobalGravity(world, {0.0f, 0.0f, 0.0f});
    const int32_t object = KvNative::WorldCreateObject(world, Platform::Mat4::Identity());
    const int32_t truss = KvNative::CreateTruss(&_truss);
    EXPECT_EQ(KvNative::TrussGetLinkCount(truss), _truss.linkCount());
    const int32_t instance = KvNative::WorldObjectAttachTruss(world, object, truss);
    KvNative::WorldObjectSetActive(world, object, true);
    int32_t kicked = -1;
    for (int32_t i = 0; i < _truss.nodeCount(); ++i)
        if (_truss.nodePosition[i] == _kicked) kicked = i;
    EXPECT_GE(kicked, 0);
    KvNative::TrussInstanceApplyImpulse(world, instance, {2.0f, 4.5f, -1.5f}, kicked);
    for (int s = 0; s < _steps; ++s) KvNative::WorldAdvance(world);

    std::vector<Vec3> positions(static_cast<std::size_t>(_truss.nodeCount()));
    std::vector<Vec3> velocities(positions.size());
    KvNative::TrussInstanceGetNodes(world, instance, positions, velocities, 0);
    std::map<Key, Vec3> byRest;
    for (std::size_t i = 0; i < positions.size(); ++i) byRest[KeyOf(_truss.nodePosition[i])] = positions[i];
    KvNative::DestroyWorld(world);
    KvNative::ReleaseTruss(truss);
    return byRest;
}

// The new link order written as plainly as it is defined: every slot walks all
// remaining links.
std::vector<int32_t> PlainOrder(const std::vector<std::pair<int32_t, int32_t>>& _links) {
    std::vector<int32_t> remaining;
    for (std::size_t i = 0; i < _links.size(); ++i) remaining.push_back(static_cast<int32_t>(i));
    std::vector<int32_t> order;
    std::set<int32_t> previous;
    std::set<int32_t> current;
    while (!remaining.empty()) {
        for (int slot = 0; slot < 4; ++slot) {
            int place = -1;
            int touching = -1;
            int first = -1;
            for (std::size_t i = 0; i < remaining.size() && place < 0; ++i) {
                auto [a, b] = _links[remaining[i]];
                if (current.contains(a) || current.contains(b)) continue;
                if (previous.contains(a) && previous.contains(b)) place = static_cast<int>(i);
                if ((previous.contains(a) || previous.contains(b)) && touching < 0) touching = static_cast<int>(i);
                if (first < 0) first = static_cast<int>(i);
            }
            if (place < 0) place = touching >= 0 ? touching : first;
            if (place < 0) {
                order.insert(order.end(), remaining.begin(), remaining.end());
                return order;
            }
            auto [a, b] = _links[remaining[place]];
            order.push_back(remaining[place]);
            remaining.erase(remaining.begin() + place);
            for (int32_t node : {a, b}) {
                current.insert(node);
                previous.erase(node);
            }
        }
        previous = std::move(current);
        current.clear();
    }
    return order;
}

} // namespace

TEST(KvTrussDesignerOptimize, TheOrderIsTheGreedyGroupingOnRandomTrusses) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 40; ++trial) {
        const int32_t nodes = 3 + trial % 12;
        std::uniform_int_distribution<int32_t> node(0, nodes - 1);
        std::vector<std::pair<int32_t, int32_t>> links(static_cast<std::size_t>(5 + trial * 3));
        // Some links join a node to itself, as a hand-edited file may.
        for (auto& link : links) link = {node(random), node(random)};
        auto truss = Chain(nodes, links);
        KvTrussDesigner designer(truss);
        designer.Optimize();

        const std::vector<int32_t> order = PlainOrder(links);
        ASSERT_EQ(truss->linkCount(), static_cast<int32_t>(order.size()));
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Node i of the chain sits at x = i, so positions name the old nodes.
            const auto [a, b] = links[order[i]];
            EXPECT_EQ(truss->nodePosition[truss->linkNodes[2 * i]].x, static_cast<float>(a)) << trial << " " << i;
            EXPECT_EQ(truss->nodePosition[truss->linkNodes[2 * i + 1]].x, static_cast<float>(b)) << trial << " " << i;
        }
    }
}

TEST(KvTrussDesignerOptimize, LinksThatAllShareANodeKeepTheirOrder) {
    auto truss = Chain(5, {{3, 0}, {3, 1}, {3, 2}, {3, 4}});
    KvTrussDesigner designer(truss);
    designer.Optimize();
    // Node 3 is used first and becomes 0; the others follow in the order the links use them.
    EXPECT_EQ(LinkNames(designer), (std::vector<std::string>{"L(0,1)", "L(0,2)", "L(0,3)", "L(0,4)"}));
    EXPECT_EQ(truss->nodePosition[0], (Vec3{3.0f, 0.0f, 0.0f}));
    EXPECT_EQ(truss->nodeMass[0], 4.0f);
    EXPECT_EQ(truss->nodePosition[4], (Vec3{4.0f, 0.0f, 0.0f}));
}

TEST(KvTrussDesignerOptimize, GroupsOfFourShareNoNodeAndNodesFollowTheLinks) {
    // Node 9 and 10 are used by no link.
    auto truss = Chain(12, {{0, 1}, {0, 2}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {2, 3}, {0, 11}, {1, 5}});
    truss->nodesSet = {{"Reference", {2, 9, 11}}};
    truss->linksSet = {{"Steer_L0", {8, 0, 7}}};
    truss->facesSet = {{"Roof", {0}}};
    {
        KvTrussDesigner designer(truss);
        designer.CreateFace(2, 3, 11);
        designer.UpdateHandles();
    }
    EXPECT_EQ(DesignTest::ConflictFreeLinks(*truss), 0);

    KvTrussDesigner designer(truss);
    designer.Optimize();
    // First group: the first link, then the first that shares none of its nodes, and so on.
    // Second group: 1-5 has both nodes in the first group, 0-2 one; then no link fits and
    // the rest follow in index order.
    EXPECT_EQ(LinkNames(designer), (std::vector<std::string>{"L(0,1)", "L(2,3)", "L(4,5)", "L(6,7)", "L(1,4)", "L(0,8)",
                                                             "L(1,8)", "L(8,2)", "L(0,9)"}));
    EXPECT_EQ(DesignTest::ConflictFreeLinks(*truss), 4);
    // Old node 2 is now 8, 11 is 9, and the unused 9 and 10 follow as 10 and 11.
    EXPECT_EQ(truss->nodePosition[8], (Vec3{2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(truss->nodePosition[9], (Vec3{11.0f, 0.0f, 0.0f}));
    EXPECT_EQ(truss->nodePosition[10], (Vec3{9.0f, 0.0f, 0.0f}));
    EXPECT_EQ(truss->nodeMass[11], 11.0f);
    EXPECT_EQ(truss->nodesSet[0].indices, (std::vector<int32_t>{8, 10, 9}));
    EXPECT_EQ(truss->linksSet[0].indices, (std::vector<int32_t>{4, 0, 8}));
    EXPECT_EQ(truss->facesSet[0].indices, (std::vector<int32_t>{0}));
    EXPECT_EQ(truss->faceNodes, (std::vector<int32_t>{8, 2, 9}));
    EXPECT_EQ(truss->linkLength[7], 1.0f); // 8-2: old 2-3
    // The handles are made again from the asset.
    ASSERT_EQ(designer.nodes.size(), 12u);
    EXPECT_EQ(designer.nodes[8]->position, (Vec3{2.0f, 0.0f, 0.0f}));
    EXPECT_EQ(designer.faces[0]->Name(), "F(8,2,9)");
}

TEST(KvTrussDesignerOptimize, ABoxStartsWithGroupsOfFourAndKeepsItsGeometry) {
    auto truss = std::make_shared<KvTruss>();
    {
        KvTrussDesigner designer(truss);
        designer.CreateFromMesh(DesignTest::SplitBox(2));
        designer.UpdateHandles();
    }
    truss->nodesSet = {{"Corners", {0, 8, 25}}};
    const KvTruss before = *truss;
    KvTrussDesigner designer(truss);
    designer.Optimize();

    const int32_t links = truss->linkCount();
    ASSERT_EQ(links, before.linkCount());
    const int32_t prefixBefore = DesignTest::ConflictFreeLinks(before);
    const int32_t prefix = DesignTest::ConflictFreeLinks(*truss);
    EXPECT_GT(prefix, prefixBefore);
    EXPECT_GE(prefix, links / 2) << "of " << links;

    // Same links, faces and sets between the same positions.
    auto edge = [](const KvTruss& _t, int32_t _link) {
        Key a = KeyOf(_t.nodePosition[_t.linkNodes[2 * _link]]);
        Key b = KeyOf(_t.nodePosition[_t.linkNodes[2 * _link + 1]]);
        return std::pair{a, b};
    };
    std::map<std::pair<Key, Key>, float> edgesBefore;
    std::map<std::pair<Key, Key>, float> edgesAfter;
    for (int32_t l = 0; l < links; ++l) {
        edgesBefore[edge(before, l)] = before.linkLength[l];
        edgesAfter[edge(*truss, l)] = truss->linkLength[l];
    }
    EXPECT_EQ(edgesAfter, edgesBefore);
    for (int32_t f = 0; f < truss->faceCount(); ++f)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(truss->nodePosition[truss->faceNodes[3 * f + c]],
                      before.nodePosition[before.faceNodes[3 * f + c]]);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(truss->nodePosition[truss->nodesSet[0].indices[i]],
                  before.nodePosition[before.nodesSet[0].indices[i]]);
}

TEST(KvTrussDesignerOptimize, TheOptimisedTrussSimulatesToTheSameShape) {
    auto truss = std::make_shared<KvTruss>();
    KvTrussDesigner designer(truss);
    designer.CreateFromMesh(DesignTest::SplitBox(2, {2.0f, 1.0f, 1.5f}));
    for (const auto& link : designer.links) link->stiffness = 20000.0f;
    designer.UpdateHandles();
    const KvTruss before = *truss;
    designer.Optimize();
    ASSERT_GT(DesignTest::ConflictFreeLinks(*truss), DesignTest::ConflictFreeLinks(before));

    const Vec3 kicked{2.0f, 1.0f, 1.5f};
    const std::map<Key, Vec3> expected = Simulate(before, kicked, 60);
    const std::map<Key, Vec3> actual = Simulate(*truss, kicked, 60);
    ASSERT_EQ(actual.size(), expected.size());
    float moved = 0.0f;
    for (const auto& [rest, position] : expected) {
        const Vec3 other = actual.at(rest);
        // The links are solved in another order, so the bits differ; a node on a
        // wrong link would be off by centimetres or more.
        EXPECT_LT(Platform::Distance(position, other), 5e-3f);
        moved = std::max(moved,
                         Platform::Distance(position, Vec3{std::get<0>(rest), std::get<1>(rest), std::get<2>(rest)}));
    }
    // The kick moved the box well beyond the tolerance, so the comparison means something.
    EXPECT_GT(moved, 0.2f);
}
