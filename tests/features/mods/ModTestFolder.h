/*
 * Gives a test its own mods folder below the system's temp directory and removes the sandbox when
 * the test ends. SetUp derives the paths, so a fixture that overrides it has to call it before
 * touching either of them. The helpers turn files and folders into plain strings and lists, which
 * lets a test compare a whole tree at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/files/Files.h"

// A fresh "Mods" folder inside a per-test sandbox; the sandbox's other
// contents show whether anything was written outside the mods folder.
class ModTestFolder : public ::testing::Test {
protected:
    std::filesystem::path sandbox;
    std::filesystem::path mods;

    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            // Names of parameterised tests contain slashes, which would turn the name into nested
            // folders.
            if (c == '/') c = '-';
        }
        // The process id keeps parallel runs apart, the suite and test names keep tests of one run
        // apart.
        sandbox = std::filesystem::temp_directory_path() / ("bentfold-mods-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(sandbox);
        mods = sandbox / "data" / "Mods";
        std::filesystem::create_directories(mods);
    }

    void TearDown() override { std::filesystem::remove_all(sandbox); }

    void Write(const std::filesystem::path& _path, const std::string& _bytes) {
        std::filesystem::create_directories(_path.parent_path());
        ASSERT_TRUE(Platform::Files::WriteText(_path.string(), _bytes));
    }

    static std::string Read(const std::filesystem::path& _path) {
        return Platform::Files::ReadText(_path.string()).value_or("(unreadable)");
    }

    // Every path in the sandbox outside the mods folder, which the tests never write.
    std::vector<std::string> Outside() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox)) {
            const std::string path = entry.path().string();
            if (path.rfind(mods.string(), 0) != 0 && entry.path() != mods.parent_path()) found.push_back(path);
        }
        return found;
    }

    // The relative paths below `_folder`, sorted.
    static std::vector<std::string> Tree(const std::filesystem::path& _folder) {
        std::vector<std::string> found;
        // A missing folder counts as empty; the iterator would throw on it.
        if (!std::filesystem::exists(_folder)) return found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(_folder)) {
            found.push_back(std::filesystem::relative(entry.path(), _folder).string());
        }
        // Directory iteration has no fixed order, so lists are comparable only once sorted.
        std::sort(found.begin(), found.end());
        return found;
    }
};
