/*
 * Checks the unpacker from single entry names up to whole archives. The name tests call its static
 * helpers directly, while the fixture tests write an archive into the sandbox, unpack it and
 * compare the outcome, the report lines and the tree that results. ZipBuilder supplies bytes that
 * an ordinary zip writer would refuse to produce, and libzip supplies entries that are really
 * compressed. Two kinds of trouble are kept apart throughout: a bad entry is skipped with a line
 * while the rest unpacks, whereas a bad archive fails whole and leaves no folder.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ModTestFolder.h"
#include "ZipBuilder.h"
#include "features/mods/unpack/ModUnpacker.h"

using Bentfold::Mods::ModUnpacker;
namespace fs = std::filesystem;

namespace {

// A deflated archive from libzip itself, for compression bombs.
std::string Deflated(const std::vector<std::pair<std::string, std::string>>& _files, const fs::path& _path) {
    int error = 0;
    zip_t* archive = zip_open(_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, data] : _files) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
        // zip_close, so the strings in _files must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        EXPECT_GE(index, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    // The archive is written here, not by the calls above, so a failure to compress or to write
    // shows up at this point.
    EXPECT_EQ(zip_close(archive), 0);
    return _path.string();
}

// Limits low enough to be broken by archives of a few hundred kilobytes. The expected report lines
// quote them in bytes: 256 * 1024 is 262144 for one entry, 512 * 1024 is 524288 for the archive.
ModUnpacker::Limits SmallLimits() {
    ModUnpacker::Limits limits;
    limits.maxEntries = 8;
    limits.maxEntryBytes = 256 * 1024;
    limits.maxTotalBytes = 512 * 1024;
    limits.ratioFloorBytes = 16 * 1024;
    limits.maxRatio = 50;
    return limits;
}

std::string Joined(const std::vector<std::string>& _lines) {
    std::string text;
    for (const std::string& line : _lines) text += line + "\n";
    return text;
}

} // namespace

class ModUnpackerTest : public ModTestFolder {};

// An accepted name comes back with forward slashes and without empty or "." steps, so "./a//b/./c"
// becomes "a/b/c"; a trailing slash of either kind is dropped and reported through the flag
// instead. A refused name gives nullopt and is not repaired.
TEST(ModUnpackerNames, SafeEntryPaths) {
    struct Case {
        std::string name;
        std::optional<std::string> path;
        bool directory;
    };
    // "a/.." would resolve to the target folder itself and is refused all the same: a ".." step is
    // not weighed against the steps before it. A colon is refused in the middle of a name as well
    // as after a drive letter.
    const Case cases[] = {
        {"config.xml", "config.xml", false},
        {"Car/Models/body.obj", "Car/Models/body.obj", false},
        {"Car\\Lattix\\Mod_Body_Truss.txt", "Car/Lattix/Mod_Body_Truss.txt", false},
        {"./a//b/./c", "a/b/c", false},
        {"Car/", "Car", true},
        {"Car\\Sounds\\", "Car/Sounds", true},
        {"../evil.txt", std::nullopt, false},
        {"a/../../evil.txt", std::nullopt, false},
        {"a/..", std::nullopt, false},
        {"..\\evil.txt", std::nullopt, false},
        {"/etc/passwd", std::nullopt, false},
        {"\\evil.txt", std::nullopt, false},
        {"C:/evil.txt", std::nullopt, false},
        {"C:evil.txt", std::nullopt, false},
        {"a/b:stream", std::nullopt, false},
        {"bad\x01name", std::nullopt, false},
        {"bad\nname", std::nullopt, false},
        {"bad\x7Fname", std::nullopt, false},
        {"\xff\xfe.txt", std::nullopt, false},
        {"", std::nullopt, false},
        {"./", std::nullopt, true},
        {std::string(256, 'a'), std::nullopt, false},
    };
    for (const Case& c : cases) {
        bool directory = false;
        EXPECT_EQ(ModUnpacker::SafeEntryPath(c.name, directory), c.path) << c.name;
        // The flag has a meaning only for an accepted name, so it is not compared for refused ones
        // such as "./".
        if (c.path) {
            EXPECT_EQ(directory, c.directory) << c.name;
        }
    }
}

TEST(ModUnpackerNames, ArchivesByExtensionInAnyCase) {
    EXPECT_TRUE(ModUnpacker::IsArchive("Car.zip"));
    EXPECT_TRUE(ModUnpacker::IsArchive("Car.ZIP"));
    EXPECT_TRUE(ModUnpacker::IsArchive("Car.Zip"));
    EXPECT_FALSE(ModUnpacker::IsArchive("Car.zip.txt"));
    EXPECT_FALSE(ModUnpacker::IsArchive("zip"));
}

TEST_F(ModUnpackerTest, GoodArchiveUnpacksOnceIntoItsFolder) {
    const fs::path archive = mods / "Cool Car.zip";
    // The archive has a directory entry for "Cool/" but none for "Cool/Lattix", so the unpacker
    // has to create that parent from the file's own path, after turning the backslashes round.
    Write(archive, ZipBuilder()
                       .Add({"Cool/", "", 040755})
                       .File("Cool/config.xml", "<parameters/>")
                       .File("Cool\\Lattix\\Mod_Body_Truss.txt", "{}")
                       .Bytes());
    const ModUnpacker::Result first = ModUnpacker::Unpack(archive.string());
    EXPECT_EQ(first.outcome, ModUnpacker::Outcome::Unpacked);
    EXPECT_TRUE(first.report.empty()) << Joined(first.report);
    EXPECT_EQ(Tree(mods / "Cool Car"),
              (std::vector<std::string>{"Cool", "Cool/Lattix", "Cool/Lattix/Mod_Body_Truss.txt", "Cool/config.xml"}));
    EXPECT_EQ(Read(mods / "Cool Car/Cool/config.xml"), "<parameters/>");

    // Unpacked once: a changed archive is not read while its folder exists.
    Write(archive, "changed");
    // The new content is no zip at all and would fail if it were opened, so this outcome shows
    // that the folder is looked for before the archive is read.
    const ModUnpacker::Result second = ModUnpacker::Unpack(archive.string());
    EXPECT_EQ(second.outcome, ModUnpacker::Outcome::AlreadyUnpacked);
    EXPECT_TRUE(second.report.empty());
    // The order is by byte value: "Cool Car.zip" comes before "Cool Car/Cool" because '.' sorts
    // before '/'.
    EXPECT_EQ(Tree(mods),
              (std::vector<std::string>{"Cool Car", "Cool Car.zip", "Cool Car/Cool", "Cool Car/Cool/Lattix",
                                        "Cool Car/Cool/Lattix/Mod_Body_Truss.txt", "Cool Car/Cool/config.xml"}));
    EXPECT_TRUE(Outside().empty());
}

// Streaming writers put sizes after the data; the consistency check takes that.
TEST_F(ModUnpackerTest, StreamedEntriesUnpack) {
    ZipBuilder::Entry streamed("config.xml", "<parameters/>");
    streamed.descriptor = true;
    const fs::path archive = mods / "Streamed.zip";
    Write(archive, ZipBuilder().Add(streamed).Bytes());
    const ModUnpacker::Result result = ModUnpacker::Unpack(archive.string());
    EXPECT_EQ(result.outcome, ModUnpacker::Outcome::Unpacked) << Joined(result.report);
    EXPECT_EQ(Read(mods / "Streamed/config.xml"), "<parameters/>");

    // A run of one letter packs very tightly, yet 100 KiB of it must still pass under the default
    // limits, which are used here.
    const std::string text(100 * 1024, 'x');
    const fs::path deflated = mods / "Deflated.zip";
    Deflated({{"Car/Models/body.obj", text}}, deflated);
    EXPECT_EQ(ModUnpacker::Unpack(deflated.string()).outcome, ModUnpacker::Outcome::Unpacked);
    EXPECT_EQ(Read(mods / "Deflated/Car/Models/body.obj"), text);
}

// Entries that are skipped while the rest of the archive unpacks.
TEST_F(ModUnpackerTest, HostileEntriesAreSkippedWithALineEach) {
    struct Case {
        ZipBuilder::Entry entry;
        std::string line;
    };
    // The report is compared as a whole list, so the lines stand in the order of the entries. A
    // control character in a name is shown as "?" in its line.
    const std::vector<Case> cases = {
        {{"../escaped.txt", "x"}, "Evil.zip: skipped \"../escaped.txt\" (an unsafe name)"},
        {{"ok/../../escaped.txt", "x"}, "Evil.zip: skipped \"ok/../../escaped.txt\" (an unsafe name)"},
        {{"..\\escaped.txt", "x"}, "Evil.zip: skipped \"..\\escaped.txt\" (an unsafe name)"},
        {{(sandbox / "absolute.txt").string(), "x"},
         "Evil.zip: skipped \"" + (sandbox / "absolute.txt").string() + "\" (an unsafe name)"},
        {{"C:\\escaped.txt", "x"}, "Evil.zip: skipped \"C:\\escaped.txt\" (an unsafe name)"},
        {{"link", sandbox.string(), 0120777}, "Evil.zip: skipped \"link\" (a symbolic link)"},
        {{"fifo", "", 010644}, "Evil.zip: skipped \"fifo\" (a special file)"},
        {{"bell\x07.txt", "x"}, "Evil.zip: skipped \"bell?.txt\" (an unsafe name)"},
        {{"KEEP.TXT", "third"}, "Evil.zip: skipped \"KEEP.TXT\" (a duplicate name)"},
    };
    ZipBuilder builder;
    // Added before the cases, so that "KEEP.TXT" at their end meets it as a duplicate although the
    // case differs. The first entry keeps its content, which the read below confirms.
    builder.File("keep.txt", "first");
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        builder.Add(c.entry);
        expected.push_back(c.line);
    }
    const fs::path archive = mods / "Evil.zip";
    Write(archive, builder.Bytes());
    const ModUnpacker::Result result = ModUnpacker::Unpack(archive.string());
    EXPECT_EQ(result.outcome, ModUnpacker::Outcome::Unpacked);
    EXPECT_EQ(result.report, expected);
    // Not even the "ok" folder from "ok/../../escaped.txt" is there: a name is judged before
    // folders are made for it.
    EXPECT_EQ(Tree(mods / "Evil"), (std::vector<std::string>{"keep.txt"}));
    EXPECT_EQ(Read(mods / "Evil/keep.txt"), "first");
    EXPECT_TRUE(Outside().empty());
    for (const auto& entry : fs::recursive_directory_iterator(mods)) EXPECT_FALSE(entry.is_symlink());
}

// A NUL inside an entry name reaches us from libzip as a space, so the name
// can no longer hide a path behind it: what follows the NUL is checked too.
TEST_F(ModUnpackerTest, NulInANameHidesNothing) {
    const fs::path archive = mods / "Nul.zip";
    // The explicit lengths 27 and 7 carry the bytes behind the NUL into the names; built from the
    // bare literals, the strings would end at it.
    Write(archive, ZipBuilder()
                       .File(std::string("a.txt\0/../../../escaped.txt", 27), "x")
                       .File(std::string("b\0c.txt", 7), "y")
                       .Bytes());
    const ModUnpacker::Result result = ModUnpacker::Unpack(archive.string());
    EXPECT_EQ(result.outcome, ModUnpacker::Outcome::Unpacked);
    // Only the first name is refused, for the ".." steps behind its NUL. The second has nothing
    // bad behind it and unpacks as "b c.txt", with the space in the NUL's place.
    ASSERT_EQ(result.report.size(), 1u);
    EXPECT_NE(result.report[0].find("(an unsafe name)"), std::string::npos);
    EXPECT_EQ(Tree(mods / "Nul"), (std::vector<std::string>{"b c.txt"}));
    EXPECT_TRUE(Outside().empty());
}

// Archives that fail whole: nothing is written, and the next scan tries again.
TEST_F(ModUnpackerTest, BrokenAndOversizedArchivesLeaveNothing) {
    // 200 KiB stays below the entry limit of 256 KiB, so the ratio is the limit that this entry
    // breaks.
    const std::string zeros(200 * 1024, '\0');
    std::string truncated = ZipBuilder().File("config.xml", "<parameters/>").File("b.txt", "bb").Bytes();
    // The end record of a zip without a comment is 22 bytes long, so a cut of 30 removes it
    // together with the end of the entry list, and a reader can no longer find the entries.
    truncated.resize(truncated.size() - 30);
    ZipBuilder many;
    // Nine entries, one more than SmallLimits allows.
    for (int i = 0; i < 9; ++i) many.File("f" + std::to_string(i), "x");
    struct Case {
        std::string name;
        std::string bytes; // empty: written by libzip below
        std::string line;
    };
    // An empty line means that the text is not compared in full; Lying.zip has its own looser
    // check in the loop, which asks only that the line begins with the entry's name.
    const std::vector<Case> cases = {
        {"Truncated.zip", truncated, "Truncated.zip: Not a zip archive"},
        {"Text.zip", "this is no archive at all", "Text.zip: Not a zip archive"},
        {"Empty.zip", ZipBuilder().Bytes(), "Empty.zip: no files to unpack"},
        {"AllSkipped.zip", ZipBuilder().File("../a", "x").Bytes(), "AllSkipped.zip: no files to unpack"},
        // The reader refuses an archive that names one entry twice.
        {"Duplicate.zip", ZipBuilder().File("a.txt", "1").File("a.txt", "2").Bytes(),
         "Duplicate.zip: File already exists"},
        {"Many.zip", many.Bytes(), "Many.zip: too many entries (9, at most 8)"},
        {"Lying.zip",
         ZipBuilder().File("small.txt", "x").Add({"big.bin", std::string(300 * 1024, 'a'), 0100644, 10}).Bytes(), ""},
        {"Ratio.zip", "", "Ratio.zip: \"zeros.bin\" unpacks to more than 50 times its packed size"},
        {"Total.zip", "", "Total.zip: unpacks to more than 524288 bytes"},
        {"Entry.zip", "", "Entry.zip: \"huge.bin\" is larger than 262144 bytes"},
    };
    ModUnpacker::Limits limits = SmallLimits();
    for (const Case& c : cases) {
        const fs::path archive = mods / c.name;
        if (c.name == "Ratio.zip") {
            Deflated({{"zeros.bin", zeros}}, archive);
        } else if (c.name == "Total.zip") {
            std::vector<std::pair<std::string, std::string>> files;
            // Each part of 204800 bytes is below the entry limit of 262144, but three make 614400,
            // over the total of 524288.
            for (int i = 0; i < 3; ++i)
                files.push_back({"part" + std::to_string(i), std::string(200 * 1024, char('a' + i))});
            Deflated(files, archive);
            // Runs of one letter would break the ratio limit of 50 before the total is reached, so
            // the ratio is lifted out of the way for this case.
            limits.maxRatio = 1000000;
        } else if (c.name == "Entry.zip") {
            // 300 KiB of one letter breaks the ratio as well; the expected line shows that the
            // entry's size is the limit reported.
            Deflated({{"huge.bin", std::string(300 * 1024, 'h')}}, archive);
        } else {
            Write(archive, c.bytes);
        }
        const ModUnpacker::Result result = ModUnpacker::Unpack(archive.string(), limits);
        // Reset before the next case, or the ratio lifted for Total.zip would stay lifted for
        // Entry.zip.
        limits = SmallLimits();
        EXPECT_EQ(result.outcome, ModUnpacker::Outcome::Failed) << c.name;
        ASSERT_FALSE(result.report.empty()) << c.name;
        if (!c.line.empty()) {
            // The reason for the failure comes last, after the lines for skipped entries, as
            // AllSkipped.zip shows with its two lines.
            EXPECT_EQ(result.report.back(), c.line);
        }
        if (c.name == "AllSkipped.zip") {
            EXPECT_EQ(result.report.front(), "AllSkipped.zip: skipped \"../a\" (an unsafe name)");
        }
        if (c.name == "Lying.zip") {
            EXPECT_EQ(result.report.back().rfind("Lying.zip: \"big.bin\"", 0), 0u) << result.report.back();
        }
        EXPECT_FALSE(fs::exists(archive.parent_path() / archive.stem())) << c.name;
        // Tried again, and refused again, on the next scan.
        EXPECT_EQ(ModUnpacker::Unpack(archive.string(), c.name == "Total.zip" ? [] {
                      ModUnpacker::Limits l = SmallLimits();
                      l.maxRatio = 1000000;
                      return l;
                  }() : SmallLimits()).outcome,
                  ModUnpacker::Outcome::Failed)
            << c.name;
    }
    // Gathers whatever is not an archive, which catches an abandoned work folder as well as a
    // target folder.
    std::vector<std::string> left;
    for (const std::string& path : Tree(mods)) {
        if (!ModUnpacker::IsArchive(path)) left.push_back(path);
    }
    EXPECT_TRUE(left.empty()) << Joined(left);
    EXPECT_TRUE(Outside().empty());
}

TEST_F(ModUnpackerTest, HalfWrittenUnpackIsReplacedWhole) {
    // What an unpack that the app did not live to finish leaves behind.
    Write(mods / (std::string(ModUnpacker::WorkPrefix) + "Car") / "config.xml", "<parame");
    const fs::path archive = mods / "Car.zip";
    Write(archive, ZipBuilder().File("config.xml", "<parameters/>").Bytes());
    // Both the leftover and the archive hold a config.xml, so the tree alone could not tell them
    // apart. The content read below shows that the cut-off file was replaced, and the tree shows
    // that the work folder is gone.
    EXPECT_EQ(ModUnpacker::Unpack(archive.string()).outcome, ModUnpacker::Outcome::Unpacked);
    EXPECT_EQ(Tree(mods), (std::vector<std::string>{"Car", "Car.zip", "Car/config.xml"}));
    EXPECT_EQ(Read(mods / "Car/config.xml"), "<parameters/>");
}

TEST_F(ModUnpackerTest, ArchiveNamesThatMakeNoFolder) {
    // The stem of "...zip" is "..", which would name the parent of the mods folder instead of a
    // new folder in it.
    for (const char* name : {"...zip", ".unpacking-Car.zip"}) {
        Write(mods / name, ZipBuilder().File("config.xml", "<parameters/>").Bytes());
        const ModUnpacker::Result result = ModUnpacker::Unpack((mods / name).string());
        EXPECT_EQ(result.outcome, ModUnpacker::Outcome::Failed) << name;
        EXPECT_EQ(result.report,
                  (std::vector<std::string>{std::string(name) + ": the archive's name makes no folder name"}));
    }
    EXPECT_TRUE(Outside().empty());
}
