#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/Files.h"
#include "tools/icon-atlas/IconAtlasWriter.h"

// The committed atlas is exactly what the tool makes from the bundled font: regenerated into a
// temporary folder, both files match byte for byte.
TEST(IconAtlasWriter, RegeneratesTheCommittedAtlas) {
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "icon-atlas-regenerated";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(Bentfold::Tools::IconAtlasWriter::Write(
        std::string(BENTFOLD_CONTENT_DIR) + "/fonts/MaterialIcons-Regular.ttf", folder));
    for (const char* name : {"IconAtlas.png", "IconAtlas.json"}) {
        const auto made = Platform::Files::ReadBytes((folder / name).string());
        const auto committed =
            Platform::Files::ReadBytes(std::string(BENTFOLD_SOURCE_CONTENT_DIR) + "/resources/UI/" + name);
        ASSERT_TRUE(made.has_value()) << name;
        ASSERT_TRUE(committed.has_value()) << name << " is not committed; run icon-atlas";
        EXPECT_TRUE(*made == *committed) << name << " differs from what icon-atlas makes; run it again";
    }
    std::filesystem::remove_all(folder);
}
