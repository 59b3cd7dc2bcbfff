/*
 * Runs the whole scan of a mods folder and the pieces it depends on: slugs for ids, path checks
 * for names from a config, and the capped truss reader. A scan unpacks archives first, then looks
 * for car folders, and returns the usable cars together with a report of what was left out. The
 * tests build folders in the sandbox of ModTestFolder and compare both lists in full, so their
 * order matters too. Repeated scans of the same folder must give the same cars and leave the same
 * files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ModTestFolder.h"
#include "ZipBuilder.h"
#include "features/mods/assets/ModPath.h"
#include "features/mods/assets/ModTrussFile.h"
#include "features/mods/scan/ModScan.h"
#include "features/mods/scan/ModSlug.h"
#include "platform/base/Log.h"
#include "runtime/assets/KvTrussText.h"

using namespace Bentfold::Mods;
namespace fs = std::filesystem;

namespace {

// A two-node truss that passes the truss check.
std::string GoodTruss(int _nodes = 2) {
    KvTruss truss;
    truss.setNodeCount(_nodes);
    for (int i = 0; i < _nodes; ++i) {
        // Nodes stand one unit apart on the x axis, which matches the link length of 1 set below.
        truss.nodePosition[size_t(i)] = {float(i), 0.0f, 0.0f};
        truss.nodeMass[size_t(i)] = 10.0f;
    }
    truss.setLinkCount(1);
    truss.linkNodes = {0, 1};
    truss.linkLength = {1.0f};
    truss.linkStiffness = {1000.0f};
    truss.linkDamping = {1.0f};
    truss.linkElastic = {0.1f};
    return KvTrussText::Write(truss);
}

// One announced wheel set with an empty element is enough to count as having wheels, so the truss
// decides whether such a car is usable.
const std::string CarConfig =
    "<parameters><modName>{name}</modName><wheels wheels_count=\"1\"><wheels_1/></wheels></parameters>";

std::string Config(const std::string& _name) {
    std::string text = CarConfig;
    // 6 is the length of the placeholder {name}; it has to change along with it.
    text.replace(text.find("{name}"), 6, _name);
    return text;
}

std::vector<std::string> Ids(const ModScan::Result& _result) {
    std::vector<std::string> ids;
    for (const ModScan::Car& car : _result.cars) ids.push_back(car.id);
    return ids;
}

} // namespace

// Car writes the two files a usable car needs. Tests that want a faulty one call it first and then
// overwrite the config or the truss, so that exactly one thing is wrong.
class ModScanTest : public ModTestFolder {
protected:
    // A complete car folder at `_folder` (relative to the mods folder).
    void Car(const std::string& _folder, const std::string& _name) {
        Write(mods / _folder / "config.xml", Config(_name));
        Write(mods / _folder / "Lattix" / "Mod_Body_Truss.txt", GoodTruss());
    }
};

TEST(ModSlugTest, SlugsKeepLettersAndDigitsOfEveryScript) {
    // Each character that is neither letter nor digit becomes one underscore, the space and the
    // exclamation mark alike.
    EXPECT_EQ(ModSlug::Slug("My Car!"), "my_car_");
    EXPECT_EQ(ModSlug::Slug("my-car"), "my_car");
    EXPECT_EQ(ModSlug::Slug("\xD0\x9C\xD0\xBE\xD1\x8F \xD0\x9B\xD0\xB0\xD0\xB4\xD0\xB0 2107"),
              "\xD0\xBC\xD0\xBE\xD1\x8F_\xD0\xBB\xD0\xB0\xD0\xB4\xD0\xB0_2107"); // Моя Лада 2107
    EXPECT_EQ(ModSlug::Slug("\xC3\x84rger \xC3\x9F"), "\xC3\xA4rger_\xC3\x9F");  // Ärger ß
    EXPECT_EQ(ModSlug::Slug("\xD0\x81\xD0\xB6"), "\xD1\x91\xD0\xB6");            // Ёж
    // The euro sign takes three bytes but gives a single underscore, so characters are counted and
    // not bytes. The literal is split because b is a hex digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_EQ(ModSlug::Slug("a\xE2\x82\xAC"
                            "b"),
              "a_b"); // a€b
    EXPECT_TRUE(ModSlug::LessIgnoringCase("alpha", "Beta"));
    EXPECT_FALSE(ModSlug::LessIgnoringCase("Beta", "alpha"));
    // Texts that differ only in case are not less than each other in either direction, which
    // sorting requires of an ordering. A shorter text comes before a longer one that it begins.
    EXPECT_FALSE(ModSlug::LessIgnoringCase("ABC", "abc"));
    EXPECT_TRUE(ModSlug::LessIgnoringCase("ab", "ABC"));
}

TEST_F(ModScanTest, FindsCarsInPathOrderAndReportsProblems) {
    // By plain byte values the capitals of Nested and Zeta would come before alpha. The expected
    // ids start with alpha, so case is ignored in the order.
    Car("Zeta", "Zeta Car");
    Car("alpha", "Alpha Car");
    Car("Nested/Inner Car", "Nested Car");
    Write(mods / "Nested" / "readme.txt", "a folder one level up holds the mod");
    Write(mods / "Empty" / "readme.txt", "no config here");
    // The root element is never closed, so the file exists but cannot be parsed.
    Write(mods / "Unreadable" / "config.xml", "<parameters><modName>x</modName>");
    Write(mods / "NoWheels" / "config.xml", "<parameters><modName>Wheelless</modName></parameters>");
    Write(mods / "NoWheels" / "Lattix" / "Mod_Body_Truss.txt", GoodTruss());
    Write(mods / "NoTruss" / "config.xml", Config("Trussless"));
    Car("Map", "Harbour");
    // The folder held a complete car before its config was replaced, so the type is all that keeps
    // it out. Maps appear neither among the cars nor in the report.
    Write(mods / "Map" / "config.xml", "<parameters><modType>Map</modType></parameters>");
    Car("BadTruss", "Bad Truss");
    // The truss is valid JSON with one node, but its link points at node 7. Entries are counted
    // from 0, so the report calls it entry 1.
    Write(mods / "BadTruss" / "Lattix" / "Mod_Body_Truss.txt",
          "{\"nodePosition\": [{\"x\": 0, \"y\": 0, \"z\": 0}], \"nodeMass\": [1], \"linkNodes\": [0, 7],"
          " \"linkLength\": [1], \"linkStiffness\": [1], \"linkDamping\": [1], \"linkElastic\": [1]}");
    Car("BigTruss", "Big Truss");
    Write(mods / "BigTruss" / "Lattix" / "Mod_Body_Truss.txt", GoodTruss(600));
    Car("NotJson", "Not Json");
    Write(mods / "NotJson" / "Lattix" / "Mod_Body_Truss.txt", "nodes: 3");

    Platform::LogCapture log;
    const ModScan::Result result = ModScan::Run(mods.string());
    EXPECT_EQ(Ids(result), (std::vector<std::string>{"mod.alpha", "mod.inner_car", "mod.zeta"}));
    EXPECT_EQ(result.cars[1].config.name, "Nested Car");
    EXPECT_EQ(result.cars[1].config.folder, (mods / "Nested" / "Inner Car").string());
    // A line starts with the config's name once the config could be read, and with the folder's
    // name before that. The folder without a config is reported ahead of the others, which follow
    // in folder order.
    EXPECT_EQ(result.report, (std::vector<std::string>{
                                 "Empty: no config.xml",
                                 "Bad Truss: Mod_Body_Truss.txt: linkNodes entry 1 is 7, outside the 1 nodes",
                                 "Big Truss: Mod_Body_Truss.txt: it has 600 nodes, more than the 512 allowed",
                                 "Not Json: Mod_Body_Truss.txt: the file is not in the truss format",
                                 "Trussless: no body truss or wheels",
                                 "Wheelless: no body truss or wheels",
                                 "Unreadable: config.xml is not readable",
                             }));
    EXPECT_TRUE(log.Contains("[Mods] 3 mod car(s) from " + mods.string()));
}

TEST_F(ModScanTest, FirstFolderOfAnIdWins) {
    // Both names give the slug my_car. A space sorts before a hyphen, so "My Car" is visited first
    // and keeps the id, although it is written second here. The later folder is dropped without a
    // line in the report.
    Car("my-car", "Second");
    Car("My Car", "First");
    const ModScan::Result result = ModScan::Run(mods.string());
    ASSERT_EQ(result.cars.size(), 1u);
    EXPECT_EQ(result.cars[0].id, "mod.my_car");
    EXPECT_EQ(result.cars[0].config.name, "First");
    EXPECT_TRUE(result.report.empty());
}

TEST_F(ModScanTest, ArchivesUnpackOnceAndRescansAreIdempotent) {
    // The extension is in capitals to show that its case does not matter. One entry tries to climb
    // out of the folder; it is skipped and reported while the rest of the archive is still
    // unpacked.
    Write(mods / "Cool Car.ZIP", ZipBuilder()
                                     .File("Cool/config.xml", Config("Cool"))
                                     .File("Cool/Lattix/Mod_Body_Truss.txt", GoodTruss())
                                     .File("../escaped.txt", "x")
                                     .Bytes());
    Write(mods / "Broken.zip", "not an archive");
    const std::vector<std::string> expectedReport = {
        "Broken.zip: Not a zip archive",
        "Cool Car.ZIP: skipped \"../escaped.txt\" (an unsafe name)",
    };
    const ModScan::Result first = ModScan::Run(mods.string());
    EXPECT_EQ(Ids(first), (std::vector<std::string>{"mod.cool"}));
    EXPECT_EQ(first.report, expectedReport);
    // Snapshot of the folder after the first scan, which the later scans must reproduce exactly.
    const std::vector<std::string> tree = Tree(mods);

    // The archive is not unpacked again; the broken one is tried again.
    const ModScan::Result second = ModScan::Run(mods.string());
    EXPECT_EQ(Ids(second), Ids(first));
    // The line about the skipped entry is gone because it arises only while unpacking. The broken
    // archive never produced a folder, so it is tried and reported again.
    EXPECT_EQ(second.report, (std::vector<std::string>{"Broken.zip: Not a zip archive"}));
    EXPECT_EQ(Tree(mods), tree);
    EXPECT_TRUE(Outside().empty());

    // Deleting the folder makes the next scan unpack the archive again.
    fs::remove_all(mods / "Cool Car");
    EXPECT_EQ(ModScan::Run(mods.string()).report, expectedReport);
    EXPECT_EQ(Tree(mods), tree);
}

TEST_F(ModScanTest, MissingModsFolderIsCreated) {
    fs::remove_all(mods);
    const ModScan::Result result = ModScan::Run(mods.string());
    EXPECT_TRUE(result.cars.empty());
    EXPECT_TRUE(result.report.empty());
    EXPECT_TRUE(fs::is_directory(mods));
}

TEST_F(ModScanTest, ModsFolderThatIsAFileEndsTheScanWithItsError) {
    fs::remove_all(mods);
    // With a file at this path the folder can be neither created nor listed. The scan must end
    // normally, with one line in the report and one warning.
    Write(mods, "a file where the folder belongs");
    Platform::LogCapture log;
    const ModScan::Result result = ModScan::Run(mods.string());
    EXPECT_TRUE(result.cars.empty());
    ASSERT_EQ(result.report.size(), 1u);
    EXPECT_EQ(log.Count(Platform::LogLevel::Warning), 1);
}

TEST_F(ModScanTest, ConfigNamesStayInsideTheModFolder) {
    Car("Car", "Car");
    Write(mods / "Car" / "Models" / "body.obj", "v 0 0 0");
    Write(sandbox / "secret.txt", "outside");
    // The link has a harmless name inside the folder but leads outside it, so checking the name
    // alone would not catch it.
    fs::create_symlink(sandbox / "secret.txt", mods / "Car" / "Models" / "link.obj");
    const std::string models = (mods / "Car" / "Models").string();
    EXPECT_EQ(ModPath::File(models, "body", ".obj"), models + "/body.obj");
    // An absent file still gives a path: only the name is judged here, and a missing file is left
    // for the reader to report.
    EXPECT_EQ(ModPath::File(models, "absent", ".obj"), models + "/absent.obj");
    for (const char* name :
         {"", ".", "..", "../body", "sub/body", "sub\\body", "/etc/passwd", "C:body", "a\nb", "link"}) {
        // Only the link gets its extension, since it must be found on disk to be followed. The
        // other names are passed without one, so they are judged exactly as written.
        EXPECT_FALSE(ModPath::File(models, name, std::string_view(name) == "link" ? ".obj" : "").has_value()) << name;
    }
}

TEST_F(ModScanTest, TrussFilesAreCapped) {
    const fs::path path = mods / "huge.txt";
    // One byte above the cap of 8388608, which is 8 MiB. Blanks are no truss either, so the
    // expected sentence also shows that the size is checked before the content.
    Write(path, std::string(size_t(ModTrussFile::MaxBytes) + 1, ' '));
    EXPECT_EQ(ModTrussFile::Read(path.string()).problem, "the file is larger than 8388608 bytes");
    EXPECT_EQ(ModTrussFile::Read((mods / "absent.txt").string()).problem, "the file is missing");
    // A good truss at the same path must now load, so the earlier refusal was not remembered.
    Write(path, GoodTruss());
    const ModTrussFile::Result good = ModTrussFile::Read(path.string());
    ASSERT_NE(good.truss, nullptr);
    EXPECT_EQ(good.truss->nodeCount(), 2);
    EXPECT_TRUE(good.problem.empty());
}
