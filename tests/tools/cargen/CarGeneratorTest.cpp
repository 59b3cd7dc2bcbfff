/*
 * Tests the car generator from two sides. The fixture's tests run the built command-line tool in a
 * folder of their own and judge its exit status, its error text and the files it leaves. The plain
 * tests call CarGenerator and CarPicture directly, mostly on the shared car from Zizi(). Together
 * they pin down that output is repeatable and equal to the committed content, and that a bad
 * description is refused with its reason before anything is written.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CarFixture.h"
#include "tools/cargen/generator/CarPicture.h"
#include "platform/files/Files.h"

using namespace CargenTest;
namespace fs = std::filesystem;

namespace {

// What one run of the tool left behind. A status of -1 stands for a run that did not exit by
// itself, so it can match none of the exit codes the tests expect.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

class CarGeneratorProgram : public testing::Test {
protected:
    // The test's name and the process id make the folder unique, so tests running side by side do
    // not delete each other's files. It is cleared first because a process id can come round again
    // after a run that never reached TearDown.
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::path(testing::TempDir()) /
                   ("bentfold_cargen_" + std::string(test->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path Folder() const { return m_folder; }

    // Runs the tool through the shell and waits for it. The arguments go into the command as they
    // stand, so callers put each path in single quotes themselves. Both output streams are sent to
    // files in the test's folder and read back afterwards; an unreadable file counts as empty
    // output.
    ToolRun Tool(const std::string& _arguments) const {
        const std::string out = (m_folder / "stdout.txt").string(), err = (m_folder / "stderr.txt").string();
        const std::string command =
            std::string("'") + BENTFOLD_CARGEN_TOOL + "' " + _arguments + " >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        ToolRun run;
        // std::system returns a wait status and not the exit code, which has to be unpacked. A run
        // ended by a signal has no exit code and becomes -1.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Platform::Files::ReadText(out).value_or("");
        run.err = Platform::Files::ReadText(err).value_or("");
        return run;
    }

    // Every regular file below `_root`, relative to it.
    static std::set<std::string> FilesBelow(const fs::path& _root) {
        std::set<std::string> files;
        // The directory iterator throws on a missing folder; an empty set lets the comparison
        // report the missing files instead.
        if (!fs::exists(_root)) return files;
        for (const auto& entry : fs::recursive_directory_iterator(_root))
            if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), _root).generic_string());
        return files;
    }

private:
    fs::path m_folder;
};

std::vector<std::string> Descriptions() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(CarsFolder))
        if (entry.path().extension() == ".json") paths.push_back(entry.path().string());
    // Directory order is unspecified; sorting hands the tool its descriptions in the same order on
    // every machine.
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

// The committed cars are exactly what the generator makes of the committed
// descriptions: regenerate them after changing either.
TEST_F(CarGeneratorProgram, RegeneratesTheCommittedCarsByteForByte) {
    // The tool takes the content folder first and the descriptions after it. All cars are made in
    // one run, so the result can be compared with the committed folders as a whole.
    std::string arguments = "'" + (Folder() / "content").string() + "'";
    for (const std::string& path : Descriptions()) arguments += " '" + path + "'";
    const ToolRun run = Tool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;

    // The cars' files and templates, below the content folder.
    const auto below = [](const fs::path& _content) {
        // The folder is put back in front of each name, so that equal names below resources and
        // templates stay apart in the set and the result can be appended to either content root.
        std::set<std::string> files;
        for (const char* folder : {"resources/Vehicles", "templates/Vehicles"})
            for (const std::string& file : FilesBelow(_content / folder))
                files.insert(std::string(folder) + "/" + file);
        return files;
    };
    const std::set<std::string> made = below(Folder() / "content");
    const std::set<std::string> committed = below(fs::path(ContentFolder));
    // Two empty sets would compare equal, so a run that made nothing has to fail here.
    EXPECT_FALSE(made.empty());
    EXPECT_EQ(made, committed) << "the content holds other car files than the generator makes";
    for (const std::string& file : made) {
        // The set comparison above does not stop the test, so a file may be missing on the
        // committed side. Its text is then empty and the check fails for that file.
        const auto fresh = Platform::Files::ReadText((Folder() / "content" / file).string());
        const auto kept = Platform::Files::ReadText((fs::path(ContentFolder) / file).string());
        EXPECT_TRUE(fresh && kept && *fresh == *kept) << "content/" << file << " differs from what the generator makes";
    }
}

TEST(CarGenerator, TheSameDescriptionGivesTheSameFiles) {
    std::string error;
    // Starts from the description already read, so this covers generating and writing out, not the
    // reading of JSON.
    const auto again = CarGenerator::Generate(Zizi().description, error);
    ASSERT_TRUE(again) << error;
    const std::vector<GeneratedFile> first = CarGenerator::Files(Zizi()), second = CarGenerator::Files(*again);
    // Has to stop the test: the loop indexes both lists by the length of the first.
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].path, second[i].path);
        // Compared inside EXPECT_TRUE so that a failure prints the path and not two whole files.
        EXPECT_TRUE(first[i].text == second[i].text) << first[i].path;
    }
    EXPECT_EQ(first[0].path, "resources/Vehicles/direda_zizi/hatchback/Body_Truss.json");
    EXPECT_EQ(first.back().path, "templates/Vehicles/direda_zizi/hatchback.json");
}

// The catalogue's picture: the car in the middle, its paint among the colours, nothing at the border.
TEST(CarGenerator, ThePreviewShowsTheCarOnAClearBackground) {
    const Platform::Image picture = CarPicture::Build(Zizi());
    ASSERT_EQ(picture.width(), CarPicture::Width);
    ASSERT_EQ(picture.height(), CarPicture::Height);
    int painted = 0, covered = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const Platform::Image::Pixel pixel = picture.GetPixel(x, y);
            const bool border = x == 0 || y == 0 || x == picture.width() - 1 || y == picture.height() - 1;
            if (border) {
                EXPECT_EQ(pixel.a, 0) << x << ", " << y;
            }
            if (pixel.a == 0) continue;
            ++covered;
            // Counts a pixel as paint when red is more than twice green and more than twice blue:
            // (200, 60, 50) counts, (200, 110, 50) does not, as 200 is less than 220.
            if (pixel.r > 2 * pixel.g && pixel.r > 2 * pixel.b) ++painted;
        }
    }
    // The car has to cover over a fifth of the picture, which an empty or tiny drawing would not;
    // the paint's share is then measured against the covered pixels only.
    EXPECT_GT(covered, picture.width() * picture.height() / 5);
    EXPECT_GT(painted, covered / 4) << "the red paint is most of what shows";
}

TEST_F(CarGeneratorProgram, ABadDescriptionIsOneErrorLineAndWritesNothing) {
    const std::string bad = (Folder() / "bad.json").string();
    ASSERT_TRUE(Platform::Files::WriteText(bad, R"({"id": "../up", "configuration": "x"})"));
    const std::string content = (Folder() / "content").string();
    const ToolRun run = Tool("'" + content + "' '" + bad + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "bentfold-cargen: " + bad + ": the id must be 1 to 64 lower-case letters, digits or underscores\n");
    // Not even the content folder may appear, so the description has to be refused before the
    // first write.
    EXPECT_FALSE(fs::exists(content));

    // A description that cannot be read ends with 1 like a bad one; a command line that names no
    // description at all ends with 2.
    EXPECT_EQ(Tool("'" + content + "' '" + (Folder() / "missing.json").string() + "'").status, 1);
    EXPECT_EQ(Tool("'" + content + "'").status, 2);
}

// Each row breaks one rule of a working description.
TEST(CarGenerator, DescriptionsThatDescribeNoCarAreRefusedWithTheReason) {
    // A row is applied to a copy of the working description. The change is a plain function
    // pointer, so its lambda can capture nothing, and the reason is only a part of the expected
    // message.
    struct Case {
        const char* what;
        void (*change)(CarDescription&);
        const char* reason;
    };
    const Case cases[] = {
        {"a configuration with a slash", [](CarDescription& _d) { _d.configuration = "a/b"; },
         "the configuration must"},
        {"no mass", [](CarDescription& _d) { _d.mass = 0.0f; }, "every dimension and the mass"},
        {"an unknown drivetrain", [](CarDescription& _d) { _d.drivetrain = "4WD"; }, "the drivetrain must"},
        {"a wheelbase as long as the car", [](CarDescription& _d) { _d.wheelbase = _d.length; }, "no rear overhang"},
        {"wheels far outside the body", [](CarDescription& _d) { _d.track = 2.5f; }, "the wheels stand out"},
        {"a lattice too fine", [](CarDescription& _d) { _d.body.spacing = 0.05f; }, "lattice spacing"},
        {"a flat tyre", [](CarDescription& _d) { _d.wheel.deflection = 0.2f; }, "the tyre's deflection"},
        {"wheels heavier than the car", [](CarDescription& _d) { _d.wheel.mass = 400.0f; }, "weigh more than the car"},
        {"a soft spring of 0", [](CarDescription& _d) { _d.wheel.spoke.stiffness = 0.0f; }, "the spoke spring"},
        {"a profile that runs backwards", [](CarDescription& _d) { std::swap(_d.profile[1], _d.profile[2]); },
         "front to back"},
        {"a roof above the height", [](CarDescription& _d) { _d.height = 1.2f; },
         "roof between the belt and the height"},
        {"a profile too short", [](CarDescription& _d) { _d.profile.pop_back(); }, "from 0 to the car's length"},
        {"no gears", [](CarDescription& _d) { _d.gears.clear(); }, "the gearbox needs"},
        {"a gear of 0", [](CarDescription& _d) { _d.gears[1] = 0.0f; }, "the gearbox needs"},
        {"a steering angle past a radian", [](CarDescription& _d) { _d.steerAngle = 1.5f; }, "the steering angle"},
        {"an engine sound outside its folder",
         [](CarDescription& _d) {
             _d.engines = {{"V8", 100.0f, "../V8"}};
         },
         "every engine needs"},
        {"an engine of no power",
         [](CarDescription& _d) {
             _d.engines = {{"V8", 0.0f, "V8"}};
         },
         "every engine needs"},
        {"a wheel set without a matter",
         [](CarDescription& _d) {
             _d.wheelSets = {{"Road", "", {}}};
         },
         "every wheel set needs"},
        {"a bucket without a width", [](CarDescription& _d) { _d.bucket.length = 1.0f; }, "a bucket needs"},
    };
    // The unchanged description must pass, or a row could be refused for a fault it did not bring
    // in.
    EXPECT_EQ(Zizi().description.Problem(), "");
    for (const Case& c : cases) {
        CarDescription d = Zizi().description;
        c.change(d);
        EXPECT_NE(d.Problem().find(c.reason), std::string::npos) << c.what << ": " << d.Problem();
    }
    std::string error;
    EXPECT_FALSE(CarGenerator::Read("[1, 2]", "list.json", error));
    EXPECT_EQ(error, "list.json: not a JSON object");
    EXPECT_FALSE(CarGenerator::Read(R"({"length": "long"})", "words.json", error));
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the parser's own wording open.
    EXPECT_EQ(error.rfind("words.json: ", 0), 0u);
}
