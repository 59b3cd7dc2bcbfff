/*
 * Checks that a designer turns the arrays of a KvTruss asset into editable node, link and face
 * handles and writes them back. Constructing a designer on an asset reads the handles; edits and
 * created elements then stay in the handles until UpdateHandles writes them to the asset's arrays.
 * Deletion differs: it remaps the asset's index sets at once, while the element arrays wait for
 * the next update. The tests start from a tetrahedron fixture or from Strip, whose chained links
 * and faces give each deletion something to renumber.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../TrussFixture.h"
#include "runtime/assets/KvTrussText.h"
#include "runtime/design/KvTrussDesigner.h"

using Platform::Vec3;

namespace {

// The names of the handles, in array order.
template <class Handle> std::vector<std::string> Names(const std::vector<std::unique_ptr<Handle>>& _handles) {
    std::vector<std::string> names;
    for (const auto& handle : _handles) names.push_back(handle->Name());
    return names;
}

// A handle's index must equal its place in its array. Sets and links refer to elements by number,
// so a deletion has to renumber every handle behind the gap.
template <class Handle> void ExpectIndicesArePlaces(const std::vector<std::unique_ptr<Handle>>& _handles) {
    for (std::size_t i = 0; i < _handles.size(); ++i) EXPECT_EQ(_handles[i]->index, static_cast<int32_t>(i));
}

// Six nodes on a line; links 0-1, 1-2, 2-3, 3-4, 4-5, 1-3, 3-5; faces 0-1-2,
// 2-3-4, 3-4-5, 1-3-5; a set of each kind.
std::shared_ptr<KvTruss> Strip() {
    auto truss = std::make_shared<KvTruss>();
    KvTrussDesigner designer(truss);
    for (int i = 0; i < 6; ++i) designer.CreateNode({static_cast<float>(i), 0.0f, 0.0f}, 1.0f);
    // Only the first pair is spelled out: it fixes the element type of the initializer list, and
    // the plain braces after it convert to that type. The order matters, because the sets below
    // name links by place: 5 is 1-3 and 6 is 3-5.
    for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 3}, {3, 5}}) designer.CreateLink(a, b);
    designer.CreateFace(0, 1, 2);
    designer.CreateFace(2, 3, 4);
    designer.CreateFace(3, 4, 5);
    designer.CreateFace(1, 3, 5);
    designer.UpdateHandles();
    // Sets belong to the asset and have no handles, so they are written straight into it. The
    // designer here is local; the asset outlives it through the shared pointer, and each test
    // builds its own designer on it.
    truss->nodesSet = {{"Picked", {1, 3, 5}}, {"Ends", {0, 5}}};
    truss->linksSet = {{"Steer_R0", {0, 5, 6}}};
    // Deliberately not ascending, so that a remap which sorted the set would show.
    truss->facesSet = {{"Roof", {3, 1}}};
    return truss;
}

} // namespace

TEST(KvTrussHandles, CreateInstanceGivesTheDefaultsAndNamesShowTheIndices) {
    auto node = KvNodeHandle::CreateInstance();
    EXPECT_EQ(node->index, -1);
    EXPECT_EQ(node->mass, 1.0f);
    EXPECT_EQ(node->position, (Vec3{0.0f, 0.0f, 0.0f}));
    auto link = KvLinkHandle::CreateInstance();
    EXPECT_EQ(link->node0, -1);
    EXPECT_EQ(link->node1, -1);
    EXPECT_EQ(link->stiffness, 1000000.0f);
    EXPECT_EQ(link->damping, 1000.0f);
    EXPECT_EQ(link->elastic, 10.0f);
    EXPECT_EQ(link->breaking, 100.0f);
    EXPECT_EQ(link->stretching, 1.0f);
    EXPECT_EQ(link->resist, KvLinkHandle::Resist::Any);
    auto face = KvFaceHandle::CreateInstance();
    EXPECT_EQ(face->node2, -1);
    EXPECT_EQ(face->matter, 0);
    EXPECT_EQ(face->envelope, 0.1f);
    EXPECT_TRUE(face->collision);
    EXPECT_TRUE(face->skinning);
    EXPECT_FALSE(face->selected || face->hidden);

    // A node is named by its own index, but a link or face by the nodes it joins. The link and
    // face names below come out right although their own index was not set here.
    node->index = 12;
    link->node0 = 3;
    link->node1 = 7;
    face->node0 = 0;
    face->node1 = 1;
    face->node2 = 2;
    EXPECT_EQ(node->Name(), "N(12)");
    EXPECT_EQ(link->Name(), "L(3,7)");
    EXPECT_EQ(face->Name(), "F(0,1,2)");
}

TEST(KvTrussDesigner, CreateHandlesReadsEveryElementOfTheAsset) {
    auto truss = RuntimeTest::Tetrahedron();
    KvTrussDesigner designer(truss);
    ASSERT_EQ(designer.nodes.size(), 4u);
    ASSERT_EQ(designer.links.size(), 6u);
    ASSERT_EQ(designer.faces.size(), 4u);
    ExpectIndicesArePlaces(designer.nodes);
    ExpectIndicesArePlaces(designer.links);
    ExpectIndicesArePlaces(designer.faces);
    EXPECT_EQ(designer.nodes[3]->position, (Vec3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Names(designer.links),
              (std::vector<std::string>{"L(0,1)", "L(0,2)", "L(0,3)", "L(1,2)", "L(1,3)", "L(2,3)"}));
    // Link 4 is 1-3. The values checked here all differ from the defaults of CreateInstance, so a
    // field that was not read from the asset would show.
    const KvLinkHandle& link = *designer.links[4];
    EXPECT_EQ(link.stiffness, 1000.0f);
    EXPECT_EQ(link.damping, 5.0f);
    EXPECT_EQ(link.elastic, 0.1f);
    EXPECT_EQ(link.breaking, 0.5f);
    EXPECT_EQ(link.stretching, 0.25f);
    EXPECT_EQ(link.resist, KvLinkHandle::Resist::Stretching);
    // Face flags 1 and 3: collision only, then collision and skinning.
    EXPECT_TRUE(designer.faces[0]->collision);
    EXPECT_FALSE(designer.faces[0]->skinning);
    EXPECT_TRUE(designer.faces[2]->skinning);
    EXPECT_EQ(designer.faces[3]->matter, 2);
    EXPECT_EQ(designer.faces[1]->envelope, 0.05f);
}

// An array that is empty or shorter than the element count is legal input: each element past its
// end takes the default of the handle, element by element and not for the array as a whole.
TEST(KvTrussDesigner, OptionalAndShortArraysGiveTheHandleDefaults) {
    auto truss = RuntimeTest::Tetrahedron();
    truss->linkStretching.clear();
    truss->faceMatter.clear();
    // Links 0 and 1 keep the asset's 0.5; link 2 is the first past the end and gets 100.
    truss->linkBreaking.resize(2);
    // 0xFD is 1111 1101 in binary, so the low bits are 01, Compression, and the set high bits must
    // be ignored. With one entry only, link 1 already falls back to Any.
    truss->linkFlags = {0xFD};
    KvTrussDesigner designer(truss);
    EXPECT_EQ(designer.links[3]->stretching, 1.0f);
    EXPECT_EQ(designer.faces[2]->matter, 0);
    EXPECT_EQ(designer.links[1]->breaking, 0.5f);
    EXPECT_EQ(designer.links[2]->breaking, 100.0f);
    // Only the two low bits are the resist mode.
    EXPECT_EQ(designer.links[0]->resist, KvLinkHandle::Resist::Compression);
    EXPECT_EQ(designer.links[1]->resist, KvLinkHandle::Resist::Any);
}

TEST(KvTrussDesigner, HandlesWrittenBackGiveTheSameAsset) {
    auto truss = RuntimeTest::Tetrahedron();
    // A copy by value, since UpdateHandles writes into the very object that truss points to.
    const KvTruss before = *truss;
    KvTrussDesigner designer(truss);
    designer.UpdateHandles();
    // The text form holds every field, bit for bit.
    EXPECT_EQ(KvTrussText::Write(*truss), KvTrussText::Write(before));
}

TEST(KvTrussDesigner, UpdateMeasuresRestLengthsFromTheNewPositionsAndFillsOptionalArrays) {
    auto truss = RuntimeTest::Tetrahedron();
    truss->linkStretching.clear();
    truss->faceMatter.clear();
    KvTrussDesigner designer(truss);
    // Only the position changes here; no length is set by hand. Link 0-1 then measures sqrt(3*3 +
    // 4*4) = 5 at the update.
    designer.nodes[1]->position = {3.0f, 4.0f, 0.0f};
    designer.links[5]->stiffness = 77.0f;
    designer.links[5]->resist = KvLinkHandle::Resist::None;
    designer.faces[0]->skinning = true;
    designer.faces[0]->collision = false;
    designer.UpdateHandles();
    EXPECT_EQ(truss->linkLength[0], 5.0f);                   // 0-1
    EXPECT_EQ(truss->linkLength[3], std::sqrt(9.0f + 9.0f)); // 1-2: (3, 4, 0) to (0, 1, 0)
    EXPECT_EQ(truss->linkLength[1], 1.0f);                   // 0-2 unchanged
    EXPECT_EQ(truss->linkStiffness[5], 77.0f);
    EXPECT_EQ(truss->linkFlags[5], 0);
    // Collision is bit 1 and skinning bit 2, so skinning alone gives 2.
    EXPECT_EQ(truss->faceFlags[0], 2);
    // The arrays cleared above return at full length, one default for each of the six links and
    // four faces.
    EXPECT_EQ(truss->linkStretching, std::vector<float>(6, 1.0f));
    EXPECT_EQ(truss->faceMatter, std::vector<int32_t>(4, 0));
}

TEST(KvTrussDesigner, CreatedElementsAppendAndReachTheAssetAtTheNextUpdate) {
    auto truss = RuntimeTest::Tetrahedron();
    KvTrussDesigner designer(truss);
    // The handles sit behind unique_ptr, so these references stay valid when the arrays grow. The
    // new index is set at once and can be used for a link or face before any update.
    KvNodeHandle& node = designer.CreateNode({1.0f, 1.0f, 1.0f}, 2.5f);
    KvLinkHandle& link = designer.CreateLink(3, node.index);
    KvFaceHandle& face = designer.CreateFace(1, 2, node.index);
    EXPECT_EQ(node.index, 4);
    EXPECT_EQ(link.index, 6);
    EXPECT_EQ(face.index, 4);
    EXPECT_EQ(link.stiffness, 1000000.0f);
    EXPECT_EQ(face.envelope, 0.1f);
    // The asset still has its old four nodes, although the designer already holds five.
    EXPECT_EQ(truss->nodeCount(), 4);

    designer.UpdateHandles();
    EXPECT_EQ(truss->nodeCount(), 5);
    EXPECT_EQ(truss->nodeMass[4], 2.5f);
    EXPECT_EQ(truss->linkCount(), 7);
    // From node 3 at (0, 0, 1) to the new node at (1, 1, 1): sqrt(1 + 1 + 0).
    EXPECT_EQ(truss->linkLength[6], std::sqrt(2.0f));
    EXPECT_EQ(truss->faceCount(), 5);
    // A new face has both collision and skinning on, 1 + 2.
    EXPECT_EQ(truss->faceFlags[4], 3);
}

TEST(KvTrussDesigner, DeletingANodeRemapsTheNodeSetsAndTakesItsLinksAndFaces) {
    auto truss = Strip();
    KvTrussDesigner designer(truss);
    std::vector<std::string> released;
    // The function receives ownership of each removed handle, which here ends with the lambda's
    // parameter. The names it records still carry the old node numbers, such as L(3,5), so links
    // and faces are handed over before their nodes are renumbered.
    const bool deleted =
        designer.DeleteNode(3, [&](std::unique_ptr<KvTrussHandle> _handle) { released.push_back(_handle->Name()); });
    ASSERT_TRUE(deleted);

    // Node 3 leaves the set and 5 moves down to 4. This is visible in the asset before
    // UpdateHandles is called.
    EXPECT_EQ(truss->nodesSet[0].indices, (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(truss->nodesSet[1].indices, (std::vector<int32_t>{0, 4}));
    // Links last to first, then faces; each handle reaches the function once.
    EXPECT_EQ(released, (std::vector<std::string>{"N(3)", "L(3,5)", "L(1,3)", "L(3,4)", "L(2,3)", "F(1,3,5)",
                                                  "F(3,4,5)", "F(2,3,4)"}));
    EXPECT_EQ(Names(designer.nodes), (std::vector<std::string>{"N(0)", "N(1)", "N(2)", "N(3)", "N(4)"}));
    // The former node 4, at x = 4, has moved into place 3.
    EXPECT_EQ(designer.nodes[3]->position, (Vec3{4.0f, 0.0f, 0.0f}));
    // Of the seven links, the four that touch node 3 are gone. The last one was L(4,5) and now
    // reads L(3,4), since both its ends lay behind the gap.
    EXPECT_EQ(Names(designer.links), (std::vector<std::string>{"L(0,1)", "L(1,2)", "L(3,4)"}));
    EXPECT_EQ(Names(designer.faces), (std::vector<std::string>{"F(0,1,2)"}));
    ExpectIndicesArePlaces(designer.nodes);
    ExpectIndicesArePlaces(designer.links);
    ExpectIndicesArePlaces(designer.faces);
    // Links 0, 5 and 6 were in the set: 0 stays 0, 5 (1-3) and 6 (3-5) are gone.
    EXPECT_EQ(truss->linksSet[0].indices, (std::vector<int32_t>{0}));
    // Faces 3 and 1 were in the set, both gone.
    EXPECT_TRUE(truss->facesSet[0].indices.empty());

    designer.UpdateHandles();
    EXPECT_EQ(truss->nodeCount(), 5);
    EXPECT_EQ(truss->linkNodes, (std::vector<int32_t>{0, 1, 1, 2, 3, 4}));
    EXPECT_EQ(truss->faceNodes, (std::vector<int32_t>{0, 1, 2}));
}

TEST(KvTrussDesigner, DeletingALinkOrAFaceRemapsItsOwnSetsOnly) {
    auto truss = Strip();
    KvTrussDesigner designer(truss);
    ASSERT_TRUE(designer.DeleteLink(5));
    // Link 5 is dropped and 6 becomes 5, so the 5 left in the set means 3-5, no longer 1-3.
    EXPECT_EQ(truss->linksSet[0].indices, (std::vector<int32_t>{0, 5}));
    EXPECT_EQ(Names(designer.links),
              (std::vector<std::string>{"L(0,1)", "L(1,2)", "L(2,3)", "L(3,4)", "L(4,5)", "L(3,5)"}));
    ASSERT_TRUE(designer.DeleteFace(0));
    // Both faces lie behind the deleted one and move down by one: {3, 1} becomes {2, 0}, in the
    // same order.
    EXPECT_EQ(truss->facesSet[0].indices, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(truss->nodesSet[0].indices, (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(designer.nodes.size(), 6u);
    ExpectIndicesArePlaces(designer.links);
    ExpectIndicesArePlaces(designer.faces);
}

TEST(KvTrussDesigner, DeletingAnIndexThatNamesNoElementChangesNothing) {
    auto truss = Strip();
    const KvTruss before = *truss;
    KvTrussDesigner designer(truss);
    bool called = false;
    auto destroyFn = [&](std::unique_ptr<KvTrussHandle>) { called = true; };
    // 6 is the first number past the six nodes, as 7 and 4 below are for links and faces.
    for (int32_t index : {-1, 6, 100}) EXPECT_FALSE(designer.DeleteNode(index, destroyFn)) << index;
    EXPECT_FALSE(designer.DeleteLink(7, destroyFn));
    EXPECT_FALSE(designer.DeleteFace(4, destroyFn));
    EXPECT_FALSE(called);
    EXPECT_EQ(designer.nodes.size(), 6u);
    EXPECT_EQ(designer.links.size(), 7u);
    EXPECT_EQ(designer.faces.size(), 4u);
    EXPECT_EQ(truss->nodesSet, before.nodesSet);
    EXPECT_EQ(truss->linksSet, before.linksSet);
}

TEST(KvTrussDesigner, SelectionsKeepArrayOrderAndNameEachNodeOnce) {
    auto truss = Strip();
    KvTrussDesigner designer(truss);
    // Selected in reverse of array order, so results in order of selection would fail the checks
    // below.
    designer.links[5]->selected = true; // 1-3
    designer.links[2]->selected = true; // 2-3
    designer.faces[3]->selected = true; // 1-3-5
    designer.faces[0]->selected = true; // 0-1-2
    designer.nodes[4]->selected = true;
    auto indices = [](const std::vector<KvNodeHandle*>& _nodes) {
        std::vector<int32_t> out;
        for (const KvNodeHandle* node : _nodes) out.push_back(node->index);
        return out;
    };
    EXPECT_EQ(indices(designer.selectedNodes()), (std::vector<int32_t>{4}));
    ASSERT_EQ(designer.selectedLinks().size(), 2u);
    EXPECT_EQ(designer.selectedLinks()[0], designer.links[2].get());
    // Link 2 gives 2 and 3, then link 5 gives 1 and repeats 3, which is left out. The result
    // follows first appearance and is not sorted by index.
    EXPECT_EQ(indices(designer.selectedLinksNodes()), (std::vector<int32_t>{2, 3, 1}));
    // Face 0 gives 0, 1, 2; face 3 adds 3 and 5, its node 1 being listed already. Node 4, selected
    // directly, does not appear.
    EXPECT_EQ(indices(designer.selectedFacesNodes()), (std::vector<int32_t>{0, 1, 2, 3, 5}));
}

TEST(KvTrussDesigner, WithoutAnAssetHandlesAreEditedAlone) {
    KvTrussDesigner designer;
    EXPECT_EQ(designer.trussData(), nullptr);
    designer.CreateNode({0.0f, 0.0f, 0.0f}, 1.0f);
    designer.CreateNode({1.0f, 0.0f, 0.0f}, 1.0f);
    designer.CreateLink(0, 1);
    designer.UpdateHandles();
    // With no asset to read from, CreateHandles must keep the present handles instead of clearing
    // them.
    designer.CreateHandles();
    EXPECT_EQ(designer.nodes.size(), 2u);
    // Deleting without a function is allowed, and the link on the node still goes with it.
    EXPECT_TRUE(designer.DeleteNode(0));
    EXPECT_TRUE(designer.links.empty());
}

TEST(KvTrussDesigner, LinksToNodesOutsideTheTrussGetNoLengthInsteadOfAFault) {
    auto truss = std::make_shared<KvTruss>();
    KvTrussDesigner designer(truss);
    designer.CreateNode({0.0f, 0.0f, 0.0f}, 1.0f);
    // Only node 0 exists, so one link points past the end and the other below zero. Measuring
    // either must not index the node array.
    designer.CreateLink(0, 5);
    designer.CreateLink(-1, 0);
    designer.UpdateHandles();
    EXPECT_EQ(truss->linkLength, (std::vector<float>{0.0f, 0.0f}));
    designer.Optimize();
    // Both links survive Optimize as well; a bad end does not remove a link.
    EXPECT_EQ(truss->linkCount(), 2);
}
