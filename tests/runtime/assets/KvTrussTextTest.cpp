/*
 * Checks the JSON text of a truss in both directions and its way through the asset loader. Write
 * and Read have to undo each other down to the last float bit, so floats are compared as bit
 * patterns. Text that is no truss gives a null result and one warning. The last two tests hand
 * written text to FromSource and then load real files from a temporary content folder.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../TrussFixture.h"
#include "platform/assets/Assets.h"
#include "platform/base/Log.h"
#include "platform/scene/ContentFolder.h"
#include "platform/scene/HeadlessRunner.h"
#include "runtime/assets/KvTrussText.h"

using Platform::LogCapture;
using Platform::LogLevel;
using RuntimeTest::Tetrahedron;

namespace {

// Names a float by its exact bits, such as 1 for the smallest subnormal.
float Bits(uint32_t _bits) { return std::bit_cast<float>(_bits); }

// How any JSON reader takes a number: as a double, then to the field's float.
float ReadAsJson(const std::string& _text) {
    // Going through a double rounds twice, which can end on the neighbour of the float that was
    // meant. The brackets make the number an array element for the parser.
    return static_cast<float>(nlohmann::json::parse("[" + _text + "]")[0].get<double>());
}

} // namespace

TEST(KvTrussText, WriteReadWriteGivesTheSameBytes) {
    auto t = Tetrahedron();
    // Floats that take care: a shortest text that reads back wrong through a
    // double, negative zero, the extremes and a subnormal.
    t->nodeMass = {0.1f, Bits(363742205u), 3.4028235e38f, Bits(1u)};
    t->nodePosition[3] = {-0.0f, 1e-30f, -123456.789f};
    // Covers escaping of quotes and backslashes, letters beyond ASCII, and a set with no indices.
    t->nodesSet.push_back({"Quote \" and \\ and \xd0\xaf", {}});
    const std::string first = KvTrussText::Write(*t);
    auto back = KvTrussText::Read(first, "first");
    ASSERT_NE(back, nullptr);
    // Equal text alone would miss an error that Write and Read share, so the fields are compared
    // as well.
    EXPECT_EQ(KvTrussText::Write(*back), first);

    EXPECT_EQ(back->nodesSet, t->nodesSet);
    EXPECT_EQ(back->linkNodes, t->linkNodes);
    EXPECT_EQ(back->faceMatter, t->faceMatter);
    EXPECT_EQ(back->facesSet, t->facesSet);
    ASSERT_EQ(back->nodeMass.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(back->nodeMass[i]), std::bit_cast<uint32_t>(t->nodeMass[i])) << i;
    // -0.0 == 0.0 is true, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(back->nodePosition[3].x));
    EXPECT_EQ(back->nodePosition[3].y, 1e-30f);
}

TEST(KvTrussText, WritesEveryKeyInFieldOrder) {
    const std::string text = KvTrussText::Write(KvTruss{});
    const char* keys[] = {"nodePosition",  "nodeMass",    "nodesSet",    "linkNodes",    "linkLength",
                          "linkStiffness", "linkDamping", "linkElastic", "linkBreaking", "linkStretching",
                          "linkFlags",     "linksSet",    "faceNodes",   "faceFlags",    "faceMatter",
                          "faceEnvelope",  "facesSet"};
    std::size_t at = 0;
    for (const char* key : keys) {
        // Searching on from the last hit makes a key that is written too early count as missing,
        // which is how the order gets checked.
        const std::size_t found = text.find(std::string("\"") + key + "\": []", at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
}

TEST(KvTrussText, FloatTextReadsBackAsTheSameFloat) {
    // A spread over every exponent and sign, with the two shortest texts that
    // a double reads to the neighbouring float.
    for (uint64_t bits = 0; bits < (1ull << 32); bits += 65521) {
        // The step is odd and a little below 65536, so both the high and the low bits change from
        // sample to sample, about 65,500 in all. The counter has 64 bits because a 32-bit one
        // would wrap before reaching the end.
        const float f = Bits(static_cast<uint32_t>(bits));
        // JSON has no number for infinity or NaN.
        if (!std::isfinite(f)) continue;
        const float back = ReadAsJson(KvTrussText::FloatText(f));
        ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(f)) << KvTrussText::FloatText(f);
    }
    // The second pattern is the first plus 2^31, the same number with its sign bit set.
    for (uint32_t bits : {363742205u, 2511225853u}) {
        EXPECT_EQ(std::bit_cast<uint32_t>(ReadAsJson(KvTrussText::FloatText(Bits(bits)))), bits);
    }
    EXPECT_EQ(KvTrussText::FloatText(0.8f), "0.8");
    EXPECT_EQ(KvTrussText::FloatText(1000.0f), "1000");
}

TEST(KvTrussText, RequiredKeysOnlyLeaveTheOthersEmpty) {
    // The eight arrays left out come back empty, the missing z reads as 0, and the unknown key is
    // passed over.
    auto t = KvTrussText::Read(R"({"nodePosition": [{"x": 1, "y": 2}], "nodeMass": [2.5], "linkNodes": [0, 0],
        "linkLength": [1], "linkStiffness": [10], "linkDamping": [0], "linkElastic": [0.5], "faceNodes": [0, 0, 0],
        "faceEnvelope": [0], "somethingElse": {"ignored": true}})",
                               "only.json");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nodePosition[0], (Platform::Vec3{1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(t->nodeMass, std::vector<float>{2.5f});
    EXPECT_TRUE(t->linkStretching.empty());
    EXPECT_TRUE(t->faceMatter.empty());
    EXPECT_TRUE(t->linkBreaking.empty() && t->linkFlags.empty() && t->faceFlags.empty());
    EXPECT_TRUE(t->nodesSet.empty() && t->linksSet.empty() && t->facesSet.empty());
}

TEST(KvTrussText, TextThatIsNoTrussIsRefusedWithOneWarningNamingTheFile) {
    // Each text breaks one rule. The two large integers lie just outside the 32-bit range: cut
    // down to 32 bits, 4294967296 would turn into 0 and -2147483649 into 2147483647, both looking
    // like valid values.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"[1, 2]", "bad.json is not a JSON object"},
        {"{\"nodeMass\": ", "bad.json is not a JSON object"},
        {R"({"nodeMass": "heavy"})", "bad.json: 'nodeMass' is not an array"},
        {R"({"nodeMass": [1, "2"]})", "bad.json: 'nodeMass' holds a value that is not a number"},
        {R"({"linkNodes": [0, 1.5]})", "bad.json: 'linkNodes' holds a value that is not a 32-bit integer"},
        {R"({"faceNodes": [4294967296]})", "bad.json: 'faceNodes' holds a value that is not a 32-bit integer"},
        {R"({"faceMatter": [-2147483649]})", "bad.json: 'faceMatter' holds a value that is not a 32-bit integer"},
        {R"({"nodePosition": [[0, 0, 0]]})", "bad.json: 'nodePosition' holds an entry that is not an {x, y, z} object"},
        {R"({"nodePosition": [{"x": "0"}]})", "bad.json: 'nodePosition' holds a value that is not a number"},
        {R"({"nodesSet": [{"name": 7}]})", "bad.json: 'nodesSet' holds a set name that is not a string"},
        {R"({"linksSet": [{"name": "a", "indices": [true]}]})",
         "bad.json: 'indices' holds a value that is not a 32-bit integer"},
        {R"({"nodeMass": [null]})", "bad.json: 'nodeMass' holds a value that is not a number"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case, so the count of one line belongs to this text alone.
        LogCapture log;
        EXPECT_EQ(KvTrussText::Read(c.text, "bad.json"), nullptr) << c.text;
        ASSERT_EQ(log.lines().size(), 1u) << c.text;
        EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(log.lines()[0].text, std::string("[Truss] ") + c.says);
    }
}

TEST(KvTrussText, TheAssetRegistryMakesTrussesFromTheirFiles) {
    const Platform::AssetSource source{"trusses/Box", "trusses/Box.json", KvTrussText::Write(*Tetrahedron())};
    auto t = KvTruss::FromSource(source);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->nodeCount(), 4);
    EXPECT_EQ(t->linkCount(), 6);
    EXPECT_EQ(t->faceCount(), 4);
}

TEST(KvTrussText, TrussFilesLoadByKeyNamedAfterTheirFile) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("runtime_trusses_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "trusses");
    // The fixture's name differs from the file's on purpose: the loaded truss has to be called
    // "Crate". The stream is a temporary, so the file is closed and complete when the statement
    // ends.
    std::ofstream(root / "trusses" / "Crate.json") << KvTrussText::Write(*Tetrahedron("ignored"));
    std::ofstream(root / "trusses" / "Broken.json") << "{\"nodeMass\": 3}";
    Platform::ContentFolder::SetPath(root.string());
    Platform::HeadlessRunner runner;

    Platform::AssetHandle<KvTruss> crate = Platform::Assets::LoadAsync<KvTruss>("trusses/Crate");
    LogCapture log;
    Platform::AssetHandle<KvTruss> broken = Platform::Assets::LoadAsync<KvTruss>("trusses/Broken");
    // Loads finish while frames run. The limit of five frames makes a load that never completes
    // fail the checks below instead of hanging the test. A refused file has to count as done as
    // well, with a null result.
    for (int i = 0; i < 5 && !(crate.isDone() && broken.isDone()); ++i) runner.RunFrame();
    ASSERT_NE(crate.result(), nullptr);
    EXPECT_EQ(crate.result()->name, "Crate");
    EXPECT_EQ(crate.result()->linkCount(), 6);
    EXPECT_EQ(broken.result(), nullptr);
    EXPECT_TRUE(log.Contains("[Truss] trusses/Broken.json: 'nodeMass' is not an array"));
    crate.Release();
    broken.Release();
    std::filesystem::remove_all(root);
}
