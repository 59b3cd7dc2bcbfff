/*
 * Loads the game's content root and the catalogs it names from JSON, first from the build's own
 * content and then from small files written by the test. Write repoints the content folder at the
 * test's own one, so the parts are written before the root that names them is loaded. A part that
 * cannot be read shows up in the captured log and as an empty or default catalog, while a broken
 * root gives no content at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameplayTestSupport.h"
#include "game/gameplay/content/GameContent.h"
#include "platform/assets/Resources.h"
#include "platform/base/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Folder.h"

using namespace Bentfold::Gameplay;

namespace {

class GameContentTest : public GameplayTest::Fixture {
protected:
    // A content folder of the test's own.
    void Write(const std::string& _file, const std::string& _text) {
        const std::string path = folder + "/content/" + _file;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // A failed ASSERT here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(Platform::Files::WriteText(path, _text));
        // The fixture's SetUp points the folder back at the build's content for the next test.
        Platform::Folder::Content().SetPath(folder + "/content");
    }
};

} // namespace

TEST_F(GameContentTest, TheGamesContentReadsWhole) {
    Platform::LogCapture capture;
    std::shared_ptr<GameContent> content = Platform::Resources::Load<GameContent>("Content/GameContent");
    ASSERT_NE(content, nullptr);
    EXPECT_NE(content->vehicles->Find("direda_zizi"), nullptr);
    ASSERT_NE(content->maps->Find("Polygon"), nullptr);
    EXPECT_EQ(content->maps->Find("Polygon")->scene, "scenes/maps/Polygon");
    EXPECT_EQ(content->props->maxSpawned, 20);
    EXPECT_EQ(content->economy->startingCoins, 5000);
    EXPECT_EQ(content->economy->tuningEnginePrice, 8000);
    EXPECT_EQ(content->economy->tuningWheelsPrice, 4000);
    EXPECT_EQ(content->paints->colorPrice, 250);
    EXPECT_EQ(capture.Count(Platform::LogLevel::Error), 0);
}

TEST_F(GameContentTest, MissingOrBrokenPartsLeaveEmptyCatalogsAndSayWhich) {
    // "maps" has the wrong type, "props" is absent and "paints" names a file that does not exist:
    // three ways for a part to fail.
    Write("resources/Root.json", R"({"vehicles": "Cars", "maps": 7, "paints": "Nowhere", "economy": "Economy",
                                     "localization": "data/Texts"})");
    Write("resources/Cars.json", R"({"vehicles": [{"id": "a", "configurations": [{"id": "x"}]}]})");
    Write("resources/Economy.json", R"({"startingCoins": "lots", "coinsPerKm": 10})");
    Write("data/Texts.json", R"({"entries": [{"key": "Garage.Drive", "en": "Drive", "ru": "Поехали"},
                                             {"en": "no key"}, 5]})");
    Platform::LogCapture capture;
    std::shared_ptr<GameContent> content = Platform::Resources::Load<GameContent>("Root");
    ASSERT_NE(content, nullptr);
    // An empty configuration id falls back to "x", the one this car has.
    EXPECT_EQ(content->vehicles->Find("a")->GetConfiguration("")->id, "x");
    EXPECT_TRUE(content->maps->maps.empty());
    EXPECT_TRUE(content->props->props.empty());
    EXPECT_TRUE(content->paints->finishes.empty());
    // An economy that does not read leaves every default.
    EXPECT_EQ(content->economy->startingCoins, 5000);
    // The valid 10 in the file is dropped along with the unreadable startingCoins.
    EXPECT_EQ(content->economy->coinsPerKm, 350.0f);
    // Of the three entries, the one without a key and the bare 5 are skipped.
    ASSERT_EQ(content->localization.entries.size(), 1u);
    EXPECT_EQ(content->localization.entries[0].ru, "Поехали");
    EXPECT_TRUE(capture.Contains("\"maps\" names no resource"));
    EXPECT_TRUE(capture.Contains("\"props\" names no resource"));
    EXPECT_TRUE(capture.Contains("\"Nowhere\" of \"paints\" could not be read"));
    EXPECT_TRUE(capture.Contains("\"Economy\" of \"economy\" could not be read"));

    // An array as the root fails the whole load, unlike a broken part.
    Write("resources/Broken.json", "[1, 2]");
    EXPECT_EQ(Platform::Resources::Load<GameContent>("Broken"), nullptr);
}
