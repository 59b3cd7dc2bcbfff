/*
 * Runs the mod generator as a program and compares what it makes with the mod committed among the
 * fixtures. Folders and ZIP archives are both read into maps from relative path to bytes, so one
 * comparison covers names and contents. The made folder is held against the committed one, then
 * each archive against the folder beside it. The fixture supplies a scratch folder for the output
 * and the tool's messages.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/files/Files.h"

namespace fs = std::filesystem;

namespace {

const std::string Source = BENTFOLD_SOURCE_DIR;
const fs::path Committed = Source + "/tests/fixtures/mods/generated";
// Names both the mod's folder and, with .zip added, its archive.
const char* const Mod = "direda_zizi_hatchback";

// Every regular file below `_root` by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& _root) {
    std::map<std::string, std::string> files;
    // A missing folder reads as empty; the test asserts that the committed side is not, or two
    // empty maps would agree.
    if (!fs::exists(_root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(_root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), _root).generic_string()] =
                Platform::Files::ReadText(entry.path().string()).value_or("(unreadable)");
    return files;
}

// The entries of a ZIP archive by name, with their bytes.
std::map<std::string, std::string> Entries(const fs::path& _zip) {
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(_zip.string().c_str(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty map, which then differs from the folder's
    // files.
    if (!archive) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        // An entry that cannot be looked up or opened is left out, so it shows up as missing in
        // the comparison.
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0) continue;
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file) continue;
        const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
        zip_fclose(file);
        // A failed or partial read is stored under a marker text, so the entry keeps its name but
        // its bytes do not match.
        entries[stat.name] = read == zip_int64_t(bytes.size()) ? bytes : "(short)";
    }
    zip_close(archive);
    return entries;
}

// The scratch folder is named after the process alone, so SetUp empties it before each test.
class TestModGenerator : public testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::path(testing::TempDir()) / ("bentfold_modgen_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    int Run(const std::string& _arguments) const {
        const std::string command = std::string("'") + BENTFOLD_MODGEN_TOOL + "' " + _arguments + " >'" +
                                    (m_folder / "out.txt").string() + "' 2>'" + (m_folder / "err.txt").string() + "'";
        const int raw = std::system(command.c_str());
        // An abnormal end gives -1, apart from the 1 and 2 that the tests expect for errors.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path m_folder;
};

} // namespace

TEST_F(TestModGenerator, RegeneratesTheCommittedModFolderAndArchive) {
    const fs::path output = m_folder / "out";
    ASSERT_EQ(Run("'" + Source + "/content' '" + Source + "/tools/cargen/cars/direda_zizi_hatchback.json' '" +
                  output.string() + "'"),
              0)
        << Platform::Files::ReadText((m_folder / "err.txt").string()).value_or("");
    const auto made = FilesBelow(output / Mod), committed = FilesBelow(Committed / Mod);
    ASSERT_FALSE(committed.empty());
    // Equal sizes, together with each committed path being found below, mean that no extra file
    // was made.
    EXPECT_EQ(made.size(), committed.size());
    for (const auto& [path, bytes] : committed) {
        const auto found = made.find(path);
        ASSERT_NE(found, made.end()) << path << " is no longer made";
        EXPECT_TRUE(found->second == bytes)
            << path
            << " differs: run bentfold-modgen content "
               "tools/cargen/cars/direda_zizi_hatchback.json tests/fixtures/mods/generated";
    }
    // The archive holds the folder's files, at its top level (a mod installs
    // into a folder named after the archive).
    const auto archived = Entries(output / (std::string(Mod) + ".zip"));
    // Names must match too: an entry with the mod's folder in front of its path would fail here.
    EXPECT_EQ(archived, made);
    // Catches a committed archive that was not renewed along with its folder.
    EXPECT_EQ(Entries(Committed / (std::string(Mod) + ".zip")), committed);
}

TEST_F(TestModGenerator, AWrongCommandLineOrDescriptionFails) {
    EXPECT_EQ(Run(""), 2);
    // The description does not exist, so the run must fail with 1, not the 2 of a wrong command
    // line, and leave no mod folder behind.
    EXPECT_EQ(Run("'" + Source + "/content' '" + (m_folder / "absent.json").string() + "' '" + m_folder.string() + "'"),
              1);
    EXPECT_FALSE(fs::exists(m_folder / Mod));
}
