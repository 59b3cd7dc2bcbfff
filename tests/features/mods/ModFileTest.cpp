/*
 * Checks ModFile::Read against files of chosen sizes around a cap, and against paths that hold no
 * regular file. Each case writes its file into a folder of its own, reads it back and removes the
 * folder. The result carries either bytes or a problem text, and both sides are checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "features/mods/assets/ModFile.h"
#include "platform/files/Files.h"

using Bentfold::Mods::ModFile;

namespace {

// An empty problem means that the read is expected to succeed.
struct Case {
    const char* name;
    std::size_t size; // bytes written; npos writes no file
    const char* problem;
};

class ModFileCases : public ::testing::TestWithParam<Case> {};

} // namespace

// A mod's file is read whole up to the cap, never beyond; what is refused says why.
TEST_P(ModFileCases, ReadsUpToTheCap) {
    const Case c = GetParam();
    // The case name is part of the folder, so cases running side by side do not disturb each
    // other.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bentfold-modfile-" + std::string(c.name));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "file.bin").string();
    // A file left by an interrupted run would make the missing case find something.
    std::filesystem::remove(path);
    if (c.size != std::string::npos) {
        ASSERT_TRUE(Platform::Files::WriteText(path, std::string(c.size, 'x')));
    }
    const ModFile::Result result = ModFile::Read(path, 100000);
    EXPECT_EQ(result.problem, c.problem);
    if (std::string(c.problem).empty()) {
        // The empty file also lands here: it gives bytes of size 0, which is not the same as no
        // bytes.
        ASSERT_TRUE(result.bytes);
        EXPECT_EQ(result.bytes->size(), c.size);
    } else {
        EXPECT_FALSE(result.bytes);
    }
    std::filesystem::remove_all(folder);
}

// The cap itself is allowed: 100000 bytes pass and 100001 are refused.
INSTANTIATE_TEST_SUITE_P(Mods, ModFileCases,
                         ::testing::Values(Case{"empty", 0, ""}, Case{"small", 70000, ""},
                                           Case{"atTheCap", 100000, ""},
                                           Case{"overTheCap", 100001, "the file is larger than 100000 bytes"},
                                           Case{"missing", std::string::npos, "the file is missing"}),
                         [](const ::testing::TestParamInfo<Case>& _info) { return std::string(_info.param.name); });

TEST(ModFile, AFolderIsNoFile) {
    // A folder exists, yet gets the same answer as an absent file.
    EXPECT_EQ(ModFile::Read(std::filesystem::temp_directory_path().string(), 10).problem, "the file is missing");
}
