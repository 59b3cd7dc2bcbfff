/*
 * Checks how single settings are read from a JSON entry into typed variables, and how content
 * files are found by path. Read answers whether it set the variable. A missing key is silent, a
 * value of the wrong kind logs one warning with file and place, and in both cases the variable
 * keeps what it held. The read cases share one parsed entry, and each carries its own check as a
 * function. The folder tests then cover finding files by a stem without extension and the copy of
 * the content in the build tree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "../ExpectMaths.h"
#include "platform/base/Log.h"
#include "platform/files/Folder.h"
#include "platform/json/Json.h"
#include "platform/scene/SettingsReader.h"

using namespace Platform;

namespace {

struct Tuning {
    // Minus one stands out from the 2 in the entry, so an untouched field can be told from a read
    // one.
    int engine = -1;
    std::string colour = "FFFFFF";
};
// Makes the struct readable from a JSON object with these keys. A key the object lacks leaves its
// field as it was.
BENTFOLD_JSON_RECORD(Tuning, engine, colour)

// The entry every case reads from.
const SettingsReader::Json& Entry() {
    // Parsed once, on first use, and then shared unchanged by the cases. Several values are there
    // to be refused: 3.0 is whole in value but written as a float, and 300 does not fit a byte.
    static const SettingsReader::Json s_entry = SettingsReader::Json::parse(R"({
        "count": 3, "negative": -1, "big": 300, "fraction": 2.5, "wholeFloat": 3.0,
        "flag": true, "one": 1, "text": "hello", "number": 5,
        "pair": [1, 2], "point": [1, 2, 3], "mixed": [1, "2", 3], "colour": [0.5, 0.25, 1, 1],
        "euler": [0, 90, 0], "quat": [0, 0, 0, 1],
        "tuning": {"engine": 2}, "badTuning": {"engine": "v8"}, "list": [1, 2, 3],
        "path": "Body"
    })");
    return s_entry;
}

struct ReadCase {
    const char* name;
    // Reads with the reader and checks the value; gives what Read answered.
    std::function<bool(const SettingsReader&)> read;
    // False does not imply a warning: a missing key answers false as well and logs nothing.
    bool expectRead;
    const char* warning; // empty: none; null: one of the JSON library's words
};

class SettingsReads : public testing::TestWithParam<ReadCase> {};

} // namespace

// Runs one case and sorts its log check by the warning field: null expects some warning, a text
// expects exactly that line, and an empty text expects silence.
TEST_P(SettingsReads, SetTheValueOnlyFromAValueOfTheRightKind) {
    const ReadCase& c = GetParam();
    LogCapture capture;
    SettingsReader reader(Entry(), "templates/Test.json", "Root/Child (Thing)");
    // The value itself is checked inside the function; only the answer comes back here.
    EXPECT_EQ(c.read(reader), c.expectRead);
    // Null has to be ruled out first, because the next branch reads the first character.
    if (!c.warning) { // the JSON library's own words
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    } else if (*c.warning) {
        // Stops here on a wrong count, since the lines below read the first entry.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(capture.lines()[0].text,
                  std::string("[Scene] templates/Test.json: Root/Child (Thing): ") + c.warning);
    } else {
        EXPECT_TRUE(capture.lines().empty());
    }
}

template <class T> std::function<bool(const SettingsReader&)> Reads(const char* _key, T _start, T _expected) {
    return [=](const SettingsReader& _reader) {
        // A copy, because the captured start is constant inside the lambda.
        T value = _start;
        bool read = _reader.Read(_key, value);
        EXPECT_EQ(value, _expected) << _key;
        return read;
    };
}

// The range cases guard against silent wrapping: -1 would turn into the largest unsigned value,
// and 300 in a byte into 44. Numbers convert in one direction only: an integer may fill a float,
// but a float never fills an integer, not even 3.0. A rotation is told apart by its length, three
// numbers being Euler angles and four being quaternion components with w last, as [0, 0, 0, 1]
// gives the identity.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsReads,
    testing::Values(
        ReadCase{"Int", Reads<int>("count", 7, 3), true, ""},
        ReadCase{"MissingKeepsTheDefault", Reads<int>("absent", 7, 7), false, ""},
        ReadCase{"Fraction", Reads<int>("fraction", 7, 7), false, R"("fraction" should be a whole number)"},
        ReadCase{"FloatWrittenWhole", Reads<int>("wholeFloat", 7, 7), false, R"("wholeFloat" should be a whole number)"},
        ReadCase{"NegativeUnsigned", Reads<unsigned>("negative", 7u, 7u), false, R"("negative" is out of range)"},
        ReadCase{"TooBigByte", Reads<std::uint8_t>("big", 7, 7), false, R"("big" is out of range)"},
        ReadCase{"Int64", Reads<std::int64_t>("negative", 7, -1), true, ""},
        ReadCase{"FloatFromInt", Reads<float>("count", 0.0f, 3.0f), true, ""},
        ReadCase{"FloatFromText", Reads<float>("text", 1.5f, 1.5f), false, R"("text" should be a number)"},
        ReadCase{"Bool", Reads<bool>("flag", false, true), true, ""},
        ReadCase{"BoolFromNumber", Reads<bool>("one", false, false), false, R"("one" should be true or false)"},
        ReadCase{"Text", Reads<std::string>("text", "x", "hello"), true, ""},
        ReadCase{"TextFromNumber", Reads<std::string>("number", "x", "x"), false, R"("number" should be a text)"},
        ReadCase{"Vec2", Reads<Vec2>("pair", {}, {1.0f, 2.0f}), true, ""},
        ReadCase{"Vec3", Reads<Vec3>("point", {}, {1.0f, 2.0f, 3.0f}), true, ""},
        ReadCase{"Vec3FromPair", Reads<Vec3>("pair", {9, 9, 9}, {9, 9, 9}), false,
                 R"("pair" should be an array of 3 numbers)"},
        ReadCase{"Vec3WithText", Reads<Vec3>("mixed", {9, 9, 9}, {9, 9, 9}), false,
                 R"("mixed" should be an array of 3 numbers)"},
        ReadCase{"Vec4", Reads<Vec4>("colour", {}, {0.5f, 0.25f, 1.0f, 1.0f}), true, ""},
        ReadCase{"QuatFromEuler", Reads<Quat>("euler", Quat::Identity(), Quat::Euler(0.0f, 90.0f, 0.0f)), true, ""},
        ReadCase{"Quat", Reads<Quat>("quat", Quat{1, 0, 0, 0}, Quat::Identity()), true, ""},
        ReadCase{"QuatFromPair", Reads<Quat>("pair", Quat::Identity(), Quat::Identity()), false,
                 R"("pair" should be an array of 3 Euler angles or 4 quaternion numbers)"},
        ReadCase{"RecordKeepsWhatIsMissing",
                 [](const SettingsReader& _reader) {
                     // The starting colour differs from the struct's own default, so the check can
                     // tell a kept field from one reset to FFFFFF.
                     Tuning tuning{-1, "00FF00"};
                     bool read = _reader.Read("tuning", tuning);
                     EXPECT_EQ(tuning.engine, 2);
                     EXPECT_EQ(tuning.colour, "00FF00");
                     return read;
                 },
                 true, ""},
        ReadCase{"RecordOfTheWrongShape",
                 [](const SettingsReader& _reader) {
                     Tuning tuning;
                     bool read = _reader.Read("badTuning", tuning);
                     // "v8" is no integer, so the whole read fails and the field keeps its
                     // default.
                     EXPECT_EQ(tuning.engine, -1);
                     return read;
                 },
                 false, nullptr},
        ReadCase{"List", Reads<std::vector<int>>("list", {}, {1, 2, 3}), true, ""},
        ReadCase{"ReferenceWithoutAFile",
                 [](const SettingsReader& _reader) {
                     // The path is a proper text, but this reader was made without a file whose
                     // objects it could name.
                     Ptr<GameObject> object;
                     return _reader.Read("path", object);
                 },
                 false, R"("path" cannot name an object here)"}),
    [](const testing::TestParamInfo<ReadCase>& _info) { return std::string(_info.param.name); });

// The record's warning carries the JSON library's own text after the place.
TEST(SettingsReads, ARecordOfTheWrongShapeWarnsWithThePlace) {
    LogCapture capture;
    Tuning tuning;
    SettingsReader(Entry(), "templates/Test.json", "Root").Read("badTuning", tuning);
    ASSERT_EQ(capture.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the line and leaves the library's own words after it open.
    EXPECT_EQ(capture.lines()[0].text.rfind(R"([Scene] templates/Test.json: Root: "badTuning" could not be read: )", 0),
              0u);
}

TEST(ContentFolder, FindsFilesByTheirPathLessTheExtensionInsideTheFolderOnly) {
    std::string root = std::string(BENTFOLD_FIXTURES_DIR) + "/content";
    Folder::Content().SetPath(root);
    EXPECT_EQ(Folder::Content().Path(), root);
    // The caller gives no extension; the result carries the one found on disk.
    EXPECT_EQ(Folder::Content().Find("scenes/Garage"), root + "/scenes/Garage.json");
    EXPECT_EQ(Folder::Content().Find("resources/OnlineServers"), root + "/resources/OnlineServers.txt");
    EXPECT_EQ(Folder::Content().Find("resources/Twin"), root + "/resources/Twin.json"); // the first by name
    // Stems that find nothing: a missing file, a folder, an empty stem, a trailing slash, an
    // absolute path, and paths with "." or ".." steps. The last are refused even when they lead
    // back to a real file, as "scenes/../scenes/Garage" would.
    for (const char* stem : {"scenes/Nothing", "scenes", "", "scenes/", "/etc/passwd", "../content/scenes/Garage",
                             "scenes/../scenes/Garage", "./scenes/Garage", "nofolder/Garage"}) {
        EXPECT_FALSE(Folder::Content().Find(stem).has_value()) << stem;
    }
    // Judged by its steps, not by where it ends: a/../b would come out at b, inside the folder,
    // and is still refused.
    EXPECT_FALSE(Folder::IsSafeStem("a/../b"));
    EXPECT_TRUE(Folder::IsSafeStem("templates/Props/Ramp"));
}

// Compares each source file with its copy byte by byte. It goes only from source to copy, so an
// extra file in the build tree goes unnoticed.
TEST(ContentFolder, TheBuildTreeHoldsACopyOfTheContentFolder) {
    namespace fs = std::filesystem;
    auto read = [](const fs::path& _path) {
        // Binary mode keeps line endings as they are on disk, so a copy that differs only in them
        // is still caught.
        std::ifstream in(_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(BENTFOLD_CONTENT_SOURCE_DIR)) {
        if (!entry.is_regular_file()) continue;
        // Puts the file's path below the source folder onto the build folder, so subfolders have
        // to match too.
        fs::path copy = fs::path(BENTFOLD_CONTENT_DIR) / fs::relative(entry.path(), BENTFOLD_CONTENT_SOURCE_DIR);
        // Checked before reading, because a file that cannot be opened reads as empty and would
        // equal an empty source file.
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_EQ(read(copy), read(entry.path())) << copy;
        ++files;
    }
    // Without this an empty source folder would pass, the loop having compared nothing.
    EXPECT_GT(files, 0);
    EXPECT_TRUE(fs::is_directory(fs::path(BENTFOLD_CONTENT_DIR) / "scenes"));
    EXPECT_TRUE(fs::is_directory(fs::path(BENTFOLD_CONTENT_DIR) / "templates"));
}
