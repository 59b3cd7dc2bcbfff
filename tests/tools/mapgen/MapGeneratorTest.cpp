/*
 * Checks the map generator as a program, as a library and through its building blocks. The fixture
 * runs the tool in a shell with a scratch folder and keeps its output there, so tests can compare
 * the files made, the exit code and the error text. One test holds the made files against the
 * committed content in both directions; another calls the library twice and expects equal results.
 * The height field and shape tests need no files and check numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/files/Files.h"
#include "tools/mapgen/generator/HeightField.h"
#include "tools/mapgen/generator/MapGenerator.h"
#include "tools/mapgen/generator/Shape.h"

namespace fs = std::filesystem;

namespace {

// The folders of the content that hold only what the generator makes.
constexpr const char* GeneratedFolders[] = {"scenes/maps", "templates/Props", "resources/Maps", "resources/Props"};

// Paths are relative to the root and use forward slashes, so sets taken from different roots can
// be compared. A missing root gives an empty set, not an exception.
std::set<std::string> FilesBelow(const fs::path& _root) {
    std::set<std::string> files;
    if (!fs::exists(_root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(_root))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), _root).generic_string());
    return files;
}

// Gives each test a folder of its own, named after the test and the process, so that tests running
// side by side do not delete each other's files.
class MapGeneratorProgram : public testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::path(testing::TempDir()) /
                   ("bentfold_mapgen_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "_" + std::to_string(::getpid()));
        // Clears what an earlier run that never reached TearDown may have left under the same
        // name.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    int Run(const std::string& _arguments) const {
        // The tool and both output files are quoted here; callers quote their own arguments, so
        // paths with spaces stay whole.
        const std::string command = std::string("'") + BENTFOLD_MAPGEN_TOOL + "' " + _arguments + " >'" +
                                    (m_folder / "out.txt").string() + "' 2>'" + (m_folder / "err.txt").string() + "'";
        const int raw = std::system(command.c_str());
        // A tool that did not exit normally, for example one ended by a signal, gives -1, which no
        // exit status can equal.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path m_folder;
};

} // namespace

// The committed maps, props and catalogs are exactly what the generator makes:
// regenerate them with "bentfold-mapgen content" after changing it.
TEST_F(MapGeneratorProgram, RegeneratesTheCommittedContentByteForByte) {
    const fs::path made = m_folder / "content";
    ASSERT_EQ(Run("'" + made.string() + "'"), 0)
        << Platform::Files::ReadText((m_folder / "err.txt").string()).value_or("");
    std::set<std::string> files;
    for (const auto& file : FilesBelow(made)) files.insert(file);
    // Keeps the comparison from passing on a run that exits with 0 but makes next to nothing.
    EXPECT_GT(files.size(), 10u);
    // First direction: a committed file the generator no longer makes is reported as left over.
    // Only the listed folders are searched, because the rest of the content may hold files from
    // elsewhere.
    for (const char* folder : GeneratedFolders)
        for (const std::string& file : FilesBelow(fs::path(BENTFOLD_CONTENT_DIR) / folder))
            EXPECT_TRUE(files.contains(std::string(folder) + "/" + file))
                << "content/" << folder << "/" << file << " is not made by the generator";
    // Second direction: each file made must have a committed twin with the same bytes; a missing
    // twin fails the same way.
    for (const std::string& file : files) {
        const auto fresh = Platform::Files::ReadText((made / file).string());
        const auto kept = Platform::Files::ReadText((fs::path(BENTFOLD_CONTENT_DIR) / file).string());
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(kept && *fresh == *kept) << "content/" << file << " differs from what the generator makes";
    }
}

TEST_F(MapGeneratorProgram, AWrongCommandLineGivesTheUsage) {
    EXPECT_EQ(Run(""), 2);
    EXPECT_NE(Platform::Files::ReadText((m_folder / "err.txt").string()).value_or("").find("usage"), std::string::npos);
}

TEST_F(MapGeneratorProgram, AFolderThatCannotBeWrittenIsAnError) {
    // A regular file stands where the output folder should go, so creating anything below it must
    // fail, whatever the user's rights.
    const fs::path blocked = m_folder / "file";
    ASSERT_TRUE(Platform::Files::WriteText(blocked.string(), "not a folder"));
    EXPECT_EQ(Run("'" + blocked.string() + "'"), 1);
    EXPECT_NE(Platform::Files::ReadText((m_folder / "err.txt").string()).value_or("").find("cannot be written"),
              std::string::npos);
}

TEST(MapGenerator, TwoRunsGiveTheSameFiles) {
    const auto first = MapGenerator::Files(), second = MapGenerator::Files();
    ASSERT_EQ(first.size(), second.size());
    // Compared by position, so the order of the files has to repeat as well as their contents.
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].path, second[i].path);
        EXPECT_TRUE(first[i].text == second[i].text) << first[i].path;
    }
}

// The heights a map is laid out on are the heights the terrain collider reads back.
TEST(HeightField, StoresHeightsAsTheColliderReadsThem) {
    // Five samples a side over 40 m lie 10 m apart, from -20 to 20, with heights allowed from -10
    // to 30. The sample at (15, 15) falls between rows of 3 m and 6 m, so about 4.5 m is expected.
    HeightField field(5, 40.0f, -10.0f, 30.0f);
    field.Fill([](float _x, float _z) { return _x > 0.0f ? 0.3f * _z : 0.0f; });
    // Stored heights are fractions of the 40 m range above -10, so flat ground at 0 m is kept as
    // 0.25. Sample (i, j) sits at i + 5j.
    const std::vector<float> stored = field.Normalised();
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(-10.0f + 40.0f * stored[static_cast<std::size_t>(i + 5 * j)], field.Height(i, j));
    // Flat ground stays exactly flat at 0 m.
    EXPECT_EQ(field.Height(0, 0), 0.0f);
    EXPECT_EQ(field.Height(2, 4), 0.0f);
    // Between samples, on the collider's triangles; clamped at the edges.
    EXPECT_NEAR(field.Sample(15.0f, 15.0f), 0.3f * 20.0f * 0.75f, 0.2f);
    // Far outside the grid, x is held at the edge, -20, where the ground is flat.
    EXPECT_EQ(field.Sample(-100.0f, 0.0f), 0.0f);
}

TEST(Shape, BoxesAndRampsFaceOutwards) {
    for (const Shape& shape :
         {Shape::Box({2.0f, 1.0f, 3.0f}), Shape::Ramp(3.0f, 4.0f, 1.0f, 0.5f), Shape::Prism(0.3f, 0.1f, 0.9f, 12)}) {
        // Measured from the shape's own centre, faces that look outwards add positive volumes,
        // wherever the shape stands.
        const Platform::Vec3 centre = shape.Center();
        double volume = 0.0;
        for (std::size_t i = 0; i < shape.indices.size(); i += 3) {
            const Platform::Vec3 a = shape.vertices[shape.indices[i]] - centre,
                                 b = shape.vertices[shape.indices[i + 1]] - centre,
                                 c = shape.vertices[shape.indices[i + 2]] - centre;
            volume += Dot(a, Cross(b, c)) / 6.0;
        }
        EXPECT_GT(volume, 0.0) << "a closed shape encloses a positive volume when its faces look out";
    }
    const Shape box = Shape::Box({2.0f, 1.0f, 3.0f});
    // The box is summed from the origin this time, which makes no difference for a closed surface:
    // 2 x 1 x 3 gives 6.
    double volume = 0.0;
    for (std::size_t i = 0; i < box.indices.size(); i += 3)
        volume += Dot(box.vertices[box.indices[i]],
                      Cross(box.vertices[box.indices[i + 1]], box.vertices[box.indices[i + 2]])) /
                  6.0;
    EXPECT_NEAR(volume, 6.0, 1e-4);
}
