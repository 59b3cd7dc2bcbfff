/*
 * Checks what happens when a KvTruss asset is turned into a core truss by CreateTruss. An asset
 * passes through a test for missing parts, then validation, then the upload, and the results are
 * read back through the truss getters. Every outcome gives a handle that exists: an incomplete or
 * refused asset has a handle with zero counts, and only the refused one logs an error. Creating
 * twice from one asset shares the handle, so each create needs its own release. Most tests start
 * from a tetrahedron with 4 nodes, 6 links and 4 faces and alter it first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../TrussFixture.h"
#include "platform/base/Log.h"
#include "runtime/assets/KvTrussCheck.h"
#include "runtime/assets/KvTrussText.h"
#include "runtime/native/KvNative.h"

using Platform::LogCapture;
using Platform::LogLevel;
using RuntimeTest::Tetrahedron;

namespace {

// Link data as parallel arrays: two node indices per link in nodes, and one value per link in each
// float array.
struct Links {
    std::vector<int32_t> nodes;
    std::vector<float> length, stiffness, damping, elastic, stretching;
};

// Sizes every buffer from the link count before the read fills them. The handle must exist: the
// count of a missing truss is -1, which as a vector size would throw.
Links ReadLinks(int32_t _truss) {
    const int32_t n = KvNative::TrussGetLinkCount(_truss);
    Links l{std::vector<int32_t>(2 * n), std::vector<float>(n), std::vector<float>(n),
            std::vector<float>(n),       std::vector<float>(n), std::vector<float>(n)};
    KvNative::TrussGetLinks(_truss, l.nodes, l.length, l.stiffness, l.damping, l.elastic, l.stretching, 0, n);
    return l;
}

// The getter fills three buffers at once, so nodes and envelope exist only to receive their share,
// three indices and one float per face.
std::vector<int32_t> ReadFaceMatter(int32_t _truss) {
    const int32_t n = KvNative::TrussGetFaceCount(_truss);
    std::vector<int32_t> nodes(3 * n), matter(n);
    std::vector<float> envelope(n);
    KvNative::TrussGetFaces(_truss, nodes, matter, envelope, 0, n);
    return matter;
}

} // namespace

TEST(KvNativeTrussUpload, AllArraysReachTheEngine) {
    LogCapture log;
    auto t = Tetrahedron();
    const int32_t id = KvNative::CreateTruss(t.get());
    EXPECT_EQ(KvNative::TrussGetNodeCount(id), 4);
    const Links links = ReadLinks(id);
    // The values are compared exactly, as the upload must store the asset's numbers unchanged.
    EXPECT_EQ(links.nodes, t->linkNodes);
    EXPECT_EQ(links.length, t->linkLength);
    EXPECT_EQ(links.stretching, t->linkStretching);
    EXPECT_EQ(ReadFaceMatter(id), t->faceMatter);
    EXPECT_TRUE(log.lines().empty());
    KvNative::ReleaseTruss(id);
}

TEST(KvNativeTrussUpload, EmptyOptionalArraysMeanStretchingOneAndMatterZero) {
    // Clearing an optional array is different from shortening it: an empty one takes defaults
    // without a message, while a wrong length is refused, as the table of bad trusses shows.
    auto t = Tetrahedron();
    t->linkStretching.clear();
    t->faceMatter.clear();
    t->linkBreaking.clear();
    t->linkFlags.clear();
    t->faceFlags.clear();
    LogCapture log;
    const int32_t id = KvNative::CreateTruss(t.get());
    // The defaults are expanded to full length, one per element: six stretching values of 1 and
    // four matter indices of 0.
    EXPECT_EQ(ReadLinks(id).stretching, std::vector<float>(6, 1.0f));
    EXPECT_EQ(ReadFaceMatter(id), std::vector<int32_t>(4, 0));
    EXPECT_TRUE(log.lines().empty());
    KvNative::ReleaseTruss(id);
}

TEST(KvNativeTrussUpload, AFileWithOnlyTheRequiredKeysUploads) {
    // Counts are whole groups of indices. Five link entries make 5 / 2 = 2 links and four face
    // entries make 4 / 3 = 1 face, which is why two link lengths and one envelope are enough.
    auto t = KvTrussText::Read(R"({
        "nodePosition": [{"x": 0, "y": 0, "z": 0}, {"x": 1, "y": 0, "z": 0}, {"x": 0, "y": 1, "z": 0}],
        "nodeMass": [1, 2, 3],
        "linkNodes": [0, 1, 1, 2, 2],
        "linkLength": [1, 1.4142135], "linkStiffness": [100, 100], "linkDamping": [1, 1], "linkElastic": [0.1, 0.1],
        "faceNodes": [0, 1, 2, 0],
        "faceEnvelope": [0.02]})",
                               "Plate.json");
    ASSERT_NE(t, nullptr);
    t->name = "Plate";
    Platform::LogCapture log;
    const int32_t id = KvNative::CreateTruss(t.get());
    EXPECT_EQ(KvNative::TrussGetNodeCount(id), 3);
    const Links links = ReadLinks(id);
    EXPECT_EQ(links.nodes, (std::vector<int32_t>{0, 1, 1, 2})); // the odd entry is no link
    EXPECT_EQ(links.stretching, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ(ReadFaceMatter(id), std::vector<int32_t>{0});
    EXPECT_TRUE(log.lines().empty());
    KvNative::ReleaseTruss(id);
}

TEST(KvNativeTrussUpload, WithoutNodesLinksOrFacesNothingIsUploadedSilently) {
    // The altered assets would also break the later checks, for example links that point at nodes
    // no longer there. The silence shows that the test for missing parts comes before validation.
    for (const char* without : {"nodes", "links", "faces"}) {
        auto t = Tetrahedron();
        if (std::string(without) == "nodes") t->setNodeCount(0);
        // 1 / 2 gives 0 links, although the per-link arrays keep their six entries.
        if (std::string(without) == "links") t->linkNodes = {0}; // one entry is no link
        // Two entries are fewer than the three a face needs, so the face count is 0.
        if (std::string(without) == "faces") t->faceNodes = {0, 1};
        LogCapture log;
        const int32_t id = KvNative::CreateTruss(t.get());
        // The handle is valid even though it holds nothing, so it still has to be released.
        EXPECT_TRUE(KvNative::TrussExists(id)) << without;
        EXPECT_EQ(KvNative::TrussGetNodeCount(id), 0) << without;
        EXPECT_EQ(KvNative::TrussGetLinkCount(id), 0) << without;
        EXPECT_TRUE(log.lines().empty()) << without;
        KvNative::ReleaseTruss(id);
    }
}

TEST(KvNativeTrussUpload, ReferenceSetOfAnotherSizeWarnsOncePerUpload) {
    const std::string warning = "WARNING: Truss Data 'Crate' - Node set 'Reference' should contain 3 nodes.";
    // The set is found by its exact name, case included, and only the first match is measured.
    // Having no such set is accepted.
    const struct {
        const char* name;
        std::vector<KvTruss::NamedSet> sets;
        bool warns;
    } cases[] = {
        {"three nodes", {{"Reference", {0, 1, 3}}}, false},
        {"two nodes", {{"Reference", {0, 1}}}, true},
        {"four nodes", {{"Reference", {0, 1, 2, 3}}}, true},
        {"first of two sets counts", {{"Reference", {0, 1, 2}}, {"Reference", {0}}}, false},
        {"first of two sets counts, wrong size", {{"Reference", {0}}, {"Reference", {0, 1, 2}}}, true},
        {"lower case does not count", {{"reference", {0}}}, false},
        {"no set", {}, false},
    };
    for (const auto& c : cases) {
        auto t = Tetrahedron("Crate");
        t->nodesSet = c.sets;
        LogCapture log;
        const int32_t id = KvNative::CreateTruss(t.get());
        const int32_t again = KvNative::CreateTruss(t.get()); // shared: no second upload
        EXPECT_EQ(again, id);
        // The capture spans both creates, so a single line also shows that the second one did not
        // repeat the warning.
        ASSERT_EQ(log.lines().size(), c.warns ? 1u : 0u) << c.name;
        if (c.warns) {
            EXPECT_EQ(log.lines()[0].text, warning);
            EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        }
        // The wrong size is only a warning: the truss is uploaded with all four nodes.
        EXPECT_EQ(KvNative::TrussGetNodeCount(id), 4) << c.name;
        // Two creates took two references to the same handle, so two releases are needed.
        KvNative::ReleaseTruss(id);
        KvNative::ReleaseTruss(id);
    }
}

TEST(KvNativeTrussUpload, ABadTrussIsRefusedWithOneMessageNamingItAndNothingUploaded) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case breaks one thing in a valid asset and gives the middle part of the expected
    // message. Indices are zero-based, so with 4 nodes the value 4 is already outside. Masses must
    // be finite and above 0, whereas stiffness, breaking and envelope values are tested here only
    // for being finite. The set cases rely on the fixture's order, with 'Reference' first and
    // 'Wheel' second among the node sets.
    const struct {
        const char* says;
        std::function<void(KvTruss&)> spoil;
    } cases[] = {
        {"nodeMass has 3 entries for 4 nodes", [](KvTruss& t) { t.nodeMass.pop_back(); }},
        {"linkLength has 5 entries for 6 links", [](KvTruss& t) { t.linkLength.pop_back(); }},
        {"linkStiffness has 7 entries for 6 links", [](KvTruss& t) { t.linkStiffness.push_back(1.0f); }},
        {"linkDamping has 0 entries for 6 links", [](KvTruss& t) { t.linkDamping.clear(); }},
        {"linkElastic has 1 entry for 6 links", [](KvTruss& t) { t.linkElastic.resize(1); }},
        {"linkBreaking has 2 entries for 6 links", [](KvTruss& t) { t.linkBreaking.resize(2); }},
        {"linkStretching has 3 entries for 6 links", [](KvTruss& t) { t.linkStretching.resize(3); }},
        {"linkFlags has 5 entries for 6 links", [](KvTruss& t) { t.linkFlags.pop_back(); }},
        {"faceFlags has 1 entry for 4 faces", [](KvTruss& t) { t.faceFlags.resize(1); }},
        {"faceMatter has 5 entries for 4 faces", [](KvTruss& t) { t.faceMatter.push_back(0); }},
        {"faceEnvelope has 3 entries for 4 faces", [](KvTruss& t) { t.faceEnvelope.pop_back(); }},
        {"linkNodes entry 3 is 4, outside the 4 nodes", [](KvTruss& t) { t.linkNodes[3] = 4; }},
        {"linkNodes entry 0 is -1, outside the 4 nodes", [](KvTruss& t) { t.linkNodes[0] = -1; }},
        {"faceNodes entry 11 is 9, outside the 4 nodes", [](KvTruss& t) { t.faceNodes[11] = 9; }},
        {"nodesSet 'Reference' entry 2 is 4, outside the 4 nodes", [](KvTruss& t) { t.nodesSet[0].indices[2] = 4; }},
        {"nodesSet 'Wheel' entry 0 is -3, outside the 4 nodes", [](KvTruss& t) { t.nodesSet[1].indices[0] = -3; }},
        {"linksSet 'Steer_R0' entry 1 is 6, outside the 6 links", [](KvTruss& t) { t.linksSet[0].indices[1] = 6; }},
        {"facesSet 'Roof' entry 0 is 4, outside the 4 faces", [](KvTruss& t) { t.facesSet[0].indices[0] = 4; }},
        {"nodeMass entry 2 is not a finite mass above 0", [](KvTruss& t) { t.nodeMass[2] = 0.0f; }},
        {"nodeMass entry 1 is not a finite mass above 0", [](KvTruss& t) { t.nodeMass[1] = -1.0f; }},
        {"nodeMass entry 0 is not a finite mass above 0", [nan](KvTruss& t) { t.nodeMass[0] = nan; }},
        {"nodeMass entry 3 is not a finite mass above 0", [inf](KvTruss& t) { t.nodeMass[3] = inf; }},
        {"nodePosition entry 1 is not finite", [nan](KvTruss& t) { t.nodePosition[1].y = nan; }},
        {"linkStiffness entry 4 is not a finite number", [inf](KvTruss& t) { t.linkStiffness[4] = inf; }},
        {"linkBreaking entry 0 is not a finite number", [nan](KvTruss& t) { t.linkBreaking[0] = nan; }},
        {"faceEnvelope entry 2 is not a finite number", [inf](KvTruss& t) { t.faceEnvelope[2] = -inf; }},
        {"faceMatter entry 1 is -1, below 0", [](KvTruss& t) { t.faceMatter[1] = -1; }},
    };
    for (const auto& c : cases) {
        // A fresh asset per case keeps one fault from carrying over into the next, which would
        // change the message.
        auto t = Tetrahedron("Mod Car");
        c.spoil(*t);
        LogCapture log;
        const int32_t id = KvNative::CreateTruss(t.get());
        ASSERT_EQ(log.lines().size(), 1u) << c.says;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_EQ(log.lines()[0].text,
                  std::string("ERROR: Truss Data 'Mod Car' - ") + c.says + "; the truss is not uploaded.");
        EXPECT_TRUE(KvNative::TrussExists(id));
        // Zero rather than -1 tells a refused truss from a missing one. All three counts are read
        // to show that no part was stored before the refusal.
        EXPECT_EQ(KvNative::TrussGetNodeCount(id), 0) << c.says;
        EXPECT_EQ(KvNative::TrussGetLinkCount(id), 0) << c.says;
        EXPECT_EQ(KvNative::TrussGetFaceCount(id), 0) << c.says;
        KvNative::ReleaseTruss(id);
    }
}

TEST(KvNativeTrussUpload, NodeCountIsCapped) {
    auto t = Tetrahedron("Huge");
    t->setNodeCount(KvTrussCheck::MaxNodes + 1);
    // Every node gets a finite position and a mass of 1, so the node count is the only thing left
    // to refuse. The masses are indexed by the number of positions, which relies on setNodeCount
    // resizing both arrays alike.
    for (std::size_t i = 0; i < t->nodePosition.size(); ++i) {
        t->nodePosition[i] = {float(i), float(i % 7), float(i % 3)};
        t->nodeMass[i] = 1.0f;
    }
    LogCapture log;
    const int32_t refused = KvNative::CreateTruss(t.get());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "ERROR: Truss Data 'Huge' - it has 513 nodes, more than the 512 allowed; the truss is not uploaded.");
    EXPECT_EQ(KvNative::TrussGetNodeCount(refused), 0);
    KvNative::ReleaseTruss(refused);

    auto atCap = Tetrahedron("AtCap");
    // Copies all 513 filled entries and then cuts them to 512, so no node is left without a valid
    // mass. The upload then shows that the limit itself is allowed.
    atCap->nodePosition = t->nodePosition;
    atCap->nodeMass = t->nodeMass;
    atCap->setNodeCount(KvTrussCheck::MaxNodes);
    const int32_t id = KvNative::CreateTruss(atCap.get());
    EXPECT_EQ(KvNative::TrussGetNodeCount(id), KvTrussCheck::MaxNodes);
    KvNative::ReleaseTruss(id);
}
