/*
 * Feeds damaged input to the readers of mod content and checks rules that must hold whatever the
 * damage, rather than particular values. Each test starts from one valid sample, mutates that same
 * sample anew for each run and hands the outcome to one reader. Refusing the input is fine; what
 * counts is that a refusal is explained where the reader can explain it, and that accepted data
 * keeps its promises about ranges and sizes. Seed and run number appear in most failure messages.
 * Since the loops start at run 0, repeating a failure in run 41 takes the same seed and at least
 * 42 runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FuzzMutator.h"
#include "ModTestFolder.h"
#include "ZipBuilder.h"
#include "features/mods/assets/ModModel.h"
#include "features/mods/assets/ModTexture.h"
#include "features/mods/assets/ModTrussFile.h"
#include "features/mods/config/ModConfig.h"
#include "features/mods/unpack/ModUnpacker.h"
#include "platform/audio/AudioClip.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "runtime/assets/KvTruss.h"
#include "runtime/assets/KvTrussText.h"

// Mutated configs, truss files, archives, models, textures and sounds, run
// under the sanitizers: no crash, no hang, no undefined behaviour, nothing
// written outside the mods folder. The short run is part of every test run; a longer one by hand:
//   BENTFOLD_FUZZ_RUNS=100000 BENTFOLD_FUZZ_SEED=7 build/test/tests/features/mods/test_mods --gtest_filter='ModFuzz.*'

using namespace Bentfold::Mods;
namespace fs = std::filesystem;

namespace {

// Tokens that trouble XML, JSON, number and ZIP readers.
FuzzMutator ModMutator(uint64_t _seed) {
    // The zero byte is built with a length because a plain literal would end at it and give an
    // empty token. Some tokens sit just past a limit: the last Unicode code point is 0x10FFFF, so
    // &#x110000; names the first one that does not exist.
    return FuzzMutator(_seed, {"\"2147483647\"",
                               "\"2000000000\"",
                               "\"-1\"",
                               "\"1e39\"",
                               "\"NaN\"",
                               "\"Infinity\"",
                               "\"1,5\"",
                               "\"\"",
                               "<",
                               ">",
                               "</parameters>",
                               "<!--",
                               "-->",
                               "<![CDATA[",
                               "&amp;",
                               "&#0;",
                               "&#x110000;",
                               "<?xml?>",
                               "<a><a><a>",
                               "\xff\xfe",
                               std::string(1, '\0'),
                               "null",
                               "1e400",
                               "[[[[[[",
                               "{}",
                               "-0",
                               ",",
                               "\"",
                               "../",
                               "\\",
                               "/",
                               "PK\x03\x04",
                               "PK\x01\x02"});
}

// Builds the smallest truss that still has nodes, links, a face and a named node set, so that
// mutations can hit every one of these sections. It must pass the truss check unmutated.
std::string TrussText() {
    KvTruss truss;
    // The counts are set before the elements are filled, since the loop writes by index into
    // arrays that must already have that size.
    truss.setNodeCount(4);
    for (int i = 0; i < 4; ++i) {
        // The low bit gives x and the next bit y, so nodes 0 to 3 land on (0,0), (1,0), (0,1) and
        // (1,1), the corners of a unit square.
        truss.nodePosition[size_t(i)] = {float(i & 1), float(i >> 1), 0.0f};
        truss.nodeMass[size_t(i)] = 5.0f;
    }
    truss.setLinkCount(2);
    // Links are stored flat, two node numbers each: this is one link from 0 to 1 and one from 2 to
    // 3. Faces work the same way with three numbers.
    truss.linkNodes = {0, 1, 2, 3};
    truss.linkLength = {1.0f, 1.0f};
    truss.linkStiffness = {1000.0f, 1000.0f};
    truss.linkDamping = {1.0f, 1.0f};
    truss.linkElastic = {0.1f, 0.1f};
    truss.setFaceCount(1);
    truss.faceNodes = {0, 1, 2};
    truss.faceEnvelope = {0.1f};
    truss.nodesSet = {{"wheel", {0, 1}}};
    return KvTrussText::Write(truss);
}

} // namespace

class ModFuzz : public ModTestFolder {
protected:
    // The defaults are fixed, so an ordinary test run tries the same inputs each time and a
    // failure can be repeated.
    uint64_t seed = FuzzMutator::EnvNumber("BENTFOLD_FUZZ_SEED", 1);
    uint64_t runs = FuzzMutator::EnvNumber("BENTFOLD_FUZZ_RUNS", 300);
};

TEST_F(ModFuzz, ConfigReader) {
    const std::string original =
        Platform::Files::ReadText(std::string(BENTFOLD_MOD_FIXTURES) + "/configs/Full/config.xml").value_or("");
    // An unreadable fixture was turned into an empty text above. Without this check the test would
    // go on mutating nothing and pass without having tried a real config.
    ASSERT_FALSE(original.empty());
    const fs::path folder = mods / "Car";
    fs::create_directories(folder);
    FuzzMutator mutator = ModMutator(seed);
    // Holds the log for the length of the test, as hundreds of broken files would otherwise fill
    // the output with warnings.
    Platform::LogCapture quiet;
    for (uint64_t run = 0; run < runs; ++run) {
        Write(folder / "config.xml", mutator.Mutate(original));
        const std::optional<ModConfig> config = ModConfig::Load(folder.string());
        if (!config) continue;
        // Any config that loads has to keep these three rules: a finite mass above 0, a name that
        // is never empty, and as many top speeds as gears.
        ASSERT_TRUE(std::isfinite(config->mass) && config->mass > 0.0f) << "seed " << seed << " run " << run;
        ASSERT_FALSE(config->name.empty()) << "seed " << seed << " run " << run;
        ASSERT_EQ(config->gears.size(), config->gearMaxSpeed.size()) << "seed " << seed << " run " << run;
    }
}

TEST_F(ModFuzz, TrussReader) {
    const std::string original = TrussText();
    const fs::path path = mods / "Mod_Body_Truss.txt";
    FuzzMutator mutator = ModMutator(seed);
    Platform::LogCapture quiet;
    int accepted = 0;
    for (uint64_t run = 0; run < runs; ++run) {
        Write(path, mutator.Mutate(original));
        const ModTrussFile::Result result = ModTrussFile::Read(path.string());
        // Both sides must agree, so a result has either a truss or a problem text, never both and
        // never neither.
        ASSERT_EQ(result.truss == nullptr, !result.problem.empty()) << "seed " << seed << " run " << run;
        if (!result.truss) continue;
        ++accepted;
        // What passes the check is safe to upload: every index in range.
        const KvTruss& truss = *result.truss;
        for (int32_t node : truss.linkNodes) ASSERT_TRUE(node >= 0 && node < truss.nodeCount());
        for (int32_t node : truss.faceNodes) ASSERT_TRUE(node >= 0 && node < truss.nodeCount());
    }
    // If every mutation were refused, the index checks above would never run and the test would
    // prove nothing.
    EXPECT_GT(accepted, 0);
}

TEST_F(ModFuzz, Unpacker) {
    // The sample is a complete small mod with an explicit folder entry; 040755 is the Unix mode of
    // a directory with the usual permissions.
    const std::string original = ZipBuilder()
                                     .Add({"Car/", "", 040755})
                                     .File("Car/config.xml", "<parameters><modName>Car</modName></parameters>")
                                     .File("Car/Lattix/Mod_Body_Truss.txt", TrussText())
                                     .File("Car/Models/body.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")
                                     .Bytes();
    // The limits are set far down, to 64 KiB for an entry and 256 KiB in total, so that mutated
    // archives can run into them without writing much data.
    ModUnpacker::Limits limits;
    limits.maxEntryBytes = 64 * 1024;
    limits.maxTotalBytes = 256 * 1024;
    limits.ratioFloorBytes = 4 * 1024;
    limits.maxRatio = 50;
    FuzzMutator mutator = ModMutator(seed);
    const fs::path archive = mods / "Fuzz.zip";
    for (uint64_t run = 0; run < runs; ++run) {
        Write(archive, mutator.Mutate(original));
        const ModUnpacker::Result result = ModUnpacker::Unpack(archive.string(), limits);
        // The target folder is removed at the end of each round, so an archive can never be found
        // already unpacked here.
        ASSERT_NE(result.outcome, ModUnpacker::Outcome::AlreadyUnpacked) << "seed " << seed << " run " << run;
        const bool unpacked = fs::exists(mods / "Fuzz");
        // The folder must exist exactly when the outcome says so: a failed unpack may not leave a
        // partial mod behind for a later scan to pick up.
        ASSERT_EQ(unpacked, result.outcome == ModUnpacker::Outcome::Unpacked) << "seed " << seed << " run " << run;
        // An archive that gives no folder has to give at least one line of report, so the player
        // learns why the mod is absent.
        ASSERT_TRUE(unpacked || !result.report.empty()) << "seed " << seed << " run " << run;
        // Walks everything below the mods folder after each round. No entry may be a symbolic
        // link, which could lead out of the folder, and no name may start with the prefix of the
        // unpacker's working folders, which would mean that one was left over.
        for (const auto& entry : fs::recursive_directory_iterator(mods)) {
            ASSERT_FALSE(entry.is_symlink()) << entry.path();
            const std::string name = entry.path().filename().string();
            ASSERT_NE(name.rfind(ModUnpacker::WorkPrefix, 0), 0u) << "seed " << seed << " run " << run;
        }
        ASSERT_TRUE(Outside().empty()) << "seed " << seed << " run " << run;
        // Clears the way for the next round, which needs the target folder to be absent.
        fs::remove_all(mods / "Fuzz");
    }
}

TEST_F(ModFuzz, ModelReader) {
    // Two materials and both a triangle and a quad are present, so that mutations reach material
    // switching as well as the splitting of larger faces.
    const std::string original = "mtllib m.mtl\no Part\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 1\n"
                                 "vn 0 0 1\nusemtl A\nf 1/1/1 2/2/1 3/1/1\nusemtl B\nf 2/2/1 4/1/1 3/2/1 1/1/1\n";
    // The material file is written once and stays intact; only the model is mutated. The texture
    // it names is not written by this test.
    Write(mods / "m.mtl", "newmtl A\nKd 1 0 0\nd 0.5\nnewmtl B\nKd 0 1 0\nmap_Kd t.png\n");
    const fs::path path = mods / "model.obj";
    FuzzMutator mutator = ModMutator(seed);
    Platform::LogCapture quiet;
    for (uint64_t run = 0; run < runs; ++run) {
        Write(path, mutator.Mutate(original));
        const ModModel::Result result = ModModel::Read(path.string(), nullptr);
        ASSERT_EQ(result.mesh == nullptr, !result.problem.empty()) << "seed " << seed << " run " << run;
        if (!result.mesh) continue;
        // Materials are matched to submeshes by position, so a difference in number would leave
        // one without its partner.
        ASSERT_EQ(std::size_t(result.mesh->subMeshCount()), result.materials.size());
        for (const uint32_t index : result.mesh->indexData())
            ASSERT_LT(int(index), result.mesh->vertexCount()) << "seed " << seed << " run " << run;
    }
}

// A mod's sounds reach the platform's WAV decoder as they are.
TEST_F(ModFuzz, SoundDecoder) {
    std::optional<std::string> wav = Platform::Files::ReadText(
        std::string(BENTFOLD_MOD_FIXTURES) + "/generated/direda_zizi_hatchback/Sounds/Siren/Siren.wav");
    ASSERT_TRUE(wav);
    // The first 4096 bytes hold the header, where mutations matter most, and keep each run short.
    const std::string original = wav->substr(0, 4096);
    FuzzMutator mutator = ModMutator(seed);
    Platform::LogCapture quiet;
    for (uint64_t run = 0; run < runs; ++run) {
        // The bytes need a name of their own because the span below only points into them and does
        // not keep them alive.
        const std::string bytes = mutator.Mutate(original);
        const auto clip = Platform::AudioClip::FromWav(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "fuzz");
        // No clip is an accepted answer, but a clip that is returned must contain at least one
        // sample.
        if (clip) {
            ASSERT_GT(clip->samples(), 0) << "seed " << seed << " run " << run;
        }
    }
}

TEST_F(ModFuzz, TextureReader) {
    const std::optional<std::string> original = Platform::Files::ReadText(
        std::string(BENTFOLD_MOD_FIXTURES) + "/generated/direda_zizi_hatchback/Models/GlassShattered.png");
    ASSERT_TRUE(original);
    const fs::path path = mods / "glass.png";
    FuzzMutator mutator = ModMutator(seed);
    Platform::LogCapture quiet;
    for (uint64_t run = 0; run < runs; ++run) {
        Write(path, mutator.Mutate(*original));
        const ModTexture::Result result = ModTexture::Read(path.string());
        ASSERT_EQ(result.texture == nullptr, !result.problem.empty()) << "seed " << seed << " run " << run;
        if (result.texture) {
            // The size limit has to hold for the decoded picture, whatever a damaged header
            // claims.
            ASSERT_LE(result.texture->width(), int(ModTexture::MaxSide));
            ASSERT_LE(result.texture->height(), int(ModTexture::MaxSide));
        }
    }
}
