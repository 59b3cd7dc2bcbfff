/*
 * Runs the truss tool as a separate process and judges it by what a caller sees: exit status,
 * printed text and the output file. The fixture gives each test its own folder, and Tool sends a
 * command through the shell and collects the results there. Good input is checked by reading the
 * output back and by feeding it to the tool again. Bad input must give status 1 and a bad command
 * line status 2.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/files/Files.h"
#include "runtime/assets/KvTrussCheck.h"
#include "runtime/assets/KvTrussText.h"

namespace {

namespace fs = std::filesystem;

const std::string CubeObjPath = BENTFOLD_FIXTURES_DIR "/design/cube.obj";

// A triangle whose first edge has `_links` links.
std::string ManyLinks(int32_t _links) {
    // Only the number of links is meant to be out of bounds, so the nodes, masses and link values
    // are plain and the single face has its one envelope.
    KvTruss truss;
    truss.nodePosition = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    truss.nodeMass = {1, 1, 1};
    truss.setLinkCount(_links);
    for (int32_t i = 0; i < _links; ++i) {
        // linkNodes holds two entries per link, so link i ends at entry 2 * i + 1, and here that
        // end is node 1.
        truss.linkNodes[2 * i + 1] = 1;
        truss.linkLength[i] = truss.linkStiffness[i] = truss.linkDamping[i] = truss.linkElastic[i] = 1;
        truss.linkStretching[i] = truss.linkBreaking[i] = 1;
    }
    truss.faceNodes = {0, 1, 2};
    truss.faceEnvelope = {0.1f};
    return KvTrussText::Write(truss);
}

// The status stays -1 unless the tool ended by itself, so a crash matches none of the statuses the
// tests expect.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class BentfoldTruss : public testing::Test {
protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id keep tests that run side by side from overwriting
        // each other's files.
        m_folder = fs::path(testing::TempDir()) /
                   ("bentfold_truss_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Path(const std::string& _name) const { return (m_folder / _name).string(); }

    std::string Write(const std::string& _name, const std::string& _text) const {
        // A failed write is reported but does not stop the test, since the path is returned either
        // way.
        EXPECT_TRUE(Platform::Files::WriteText(Path(_name), _text));
        return Path(_name);
    }

    // An unreadable file reads as empty text, so the tests check the exit status before they
    // compare contents.
    std::string Read(const std::string& _path) const { return Platform::Files::ReadText(_path).value_or(""); }

    // The tool with `_arguments`, its exit status and what it printed.
    ToolRun Tool(const std::string& _arguments) const {
        const std::string out = Path("stdout.txt");
        const std::string err = Path("stderr.txt");
        // The tool's path and the two capture files are quoted here, but _arguments goes to the
        // shell as it is. Callers must put quotes round their own paths, and can pass several
        // words in one string.
        const std::string command =
            std::string("'") + BENTFOLD_TRUSS_TOOL + "' " + _arguments + " >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        ToolRun run;
        // std::system returns a wait status, not the exit code: an exit with 1 has to be unpacked
        // by WEXITSTATUS before it reads as 1.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Read(out);
        run.err = Read(err);
        return run;
    }

private:
    fs::path m_folder;
};

} // namespace

TEST_F(BentfoldTruss, MakesACubeTrussFromAnObjAndRoundTripsItsOwnOutput) {
    const std::string& obj = CubeObjPath;
    const ToolRun made = Tool("'" + obj + "' '" + Path("cube.json") + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    // A closed cube of 12 triangles has 12 * 3 / 2 = 18 edges, as two triangles share each one,
    // and the link count matches that.
    EXPECT_EQ(made.out, Path("cube.json") + ": 8 nodes, 18 links, 12 faces\n");
    const std::string first = Read(Path("cube.json"));
    auto truss = KvTrussText::Read(first, "cube.json");
    ASSERT_TRUE(truss);
    EXPECT_EQ(KvTrussCheck::Problem(*truss), "");
    EXPECT_EQ(truss->nodeCount(), 8);
    EXPECT_EQ(truss->linkCount(), 18);
    EXPECT_EQ(truss->faceCount(), 12);

    const ToolRun again = Tool("'" + Path("cube.json") + "' '" + Path("again.json") + "'");
    ASSERT_EQ(again.status, 0) << again.err;
    // Comparing the text exactly shows that reading and writing lose no digits and keep the order
    // of the entries.
    EXPECT_EQ(Read(Path("again.json")), first);
}

TEST_F(BentfoldTruss, OptimisedOutputRoundTripsAndKeepsTheCounts) {
    const std::string& obj = CubeObjPath;
    const ToolRun made = Tool("--optimize '" + obj + "' '" + Path("cube.json") + "'");
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string optimised = Read(Path("cube.json"));
    // The second run leaves out --optimize, so it must keep the optimised order of the links and
    // not bring back another one.
    const ToolRun again = Tool("'" + Path("cube.json") + "' '" + Path("again.json") + "'");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Read(Path("again.json")), optimised);
    // Optimising a file that is already optimised must still work and neither drop nor double a
    // link.
    const ToolRun twice = Tool("--optimize '" + Path("cube.json") + "' '" + Path("twice.json") + "'");
    ASSERT_EQ(twice.status, 0) << twice.err;
    auto truss = KvTrussText::Read(Read(Path("twice.json")), "twice.json");
    ASSERT_TRUE(truss);
    EXPECT_EQ(truss->linkCount(), 18);
    // The first group of four shares no node.
    std::set<int32_t> nodes(truss->linkNodes.begin(), truss->linkNodes.begin() + 8);
    // Eight entries are four links, and eight different values mean that no node comes twice. On
    // the cube those four links use each of the 8 nodes once.
    EXPECT_EQ(nodes.size(), 8u);
}

TEST_F(BentfoldTruss, BadFilesAreAnErrorLineAndStatusOneAndLeaveTheOutputAlone) {
    // Each case breaks one thing. OBJ counts vertices from 1, so "f 1 2 3" with one vertex asks
    // for two that are absent, while linkNodes counts from 0 and its entry 4 lies outside a single
    // node. 16385 links are one over the limit.
    const struct {
        const char* name;
        std::string file;
        std::string text;
        std::string reason;
    } cases[] = {
        {"missing", "absent.obj", "", "no such file"},
        {"obj corner outside", "bad.obj", "v 0 0 0\nf 1 2 3\n", "a face uses a vertex that does not exist"},
        {"obj without faces", "flat.obj", "v 0 0 0\nv 1 0 0\n",
         "the truss it makes has no links or no faces, so the engine would not load it"},
        {"not json", "bad.json", "garbage {", "it is not a truss file"},
        {"link outside the nodes", "outside.json",
         R"({"nodePosition": [{"x": 0, "y": 0, "z": 0}], "nodeMass": [1], "linkNodes": [0, 4],
             "linkLength": [1], "linkStiffness": [1], "linkDamping": [1], "linkElastic": [1]})",
         "linkNodes entry 1 is 4, outside the 1 nodes"},
        {"too many links", "many.json", ManyLinks(16385), "it has 16385 links, more than the 16384 allowed"},
    };
    // The output exists before the first run, so a tool that opened it for writing before checking
    // its input would be caught.
    const std::string output = Write("kept.json", "old content");
    for (const auto& c : cases) {
        // Empty text means the file is not written at all, which makes the "missing" case.
        const std::string input = c.text.empty() ? Path(c.file) : Write(c.file, c.text);
        const ToolRun run = Tool("'" + input + "' '" + output + "'");
        EXPECT_EQ(run.status, 1) << c.name;
        // The line break is part of the search, so the reason must end its line; other lines in
        // the error output are allowed.
        EXPECT_NE(run.err.find("bentfold-truss: " + input + ": " + c.reason + "\n"), std::string::npos)
            << c.name << ": " << run.err;
        EXPECT_EQ(Read(output), "old content") << c.name;
    }
}

TEST_F(BentfoldTruss, AWrongCommandLineShowsTheUsageWithStatusTwo) {
    // The shell splits these into no argument, one file, an unknown option with two files, and
    // three files. Status 2 tells such mistakes from a bad input file, which gives 1.
    for (const char* arguments : {"", "one.obj", "--fast a.obj b.json", "a.obj b.json c.json"}) {
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("usage: bentfold-truss [--optimize] INPUT OUTPUT"), std::string::npos) << arguments;
    }
}
