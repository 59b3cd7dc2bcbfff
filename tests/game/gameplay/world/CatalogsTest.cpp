/*
 * Checks that what the map and prop catalogs name really exists in the game's content. Each test
 * loads the content through the fixture, walks one catalog and follows every entry to its scene or
 * template, its picture and its text. Failures print the id, path or key concerned, so a broken
 * entry can be found from the log.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "WorldFixture.h"
#include "game/core/localization/LocalizationTable.h"
#include "platform/render/Image.h"

using namespace WorldTest;

namespace {

class Catalogs : public WorldFixture {
protected:
    // The picture a catalog names, below the content's resources.
    static std::optional<Platform::Image> Picture(const std::string& _path) {
        return Platform::Image::Load(std::string(BENTFOLD_CONTENT_DIR) + "/resources/" + _path);
    }

    // A fatal assertion needs a function returning void and leaves only this helper, so a missing
    // key does not stop the caller from checking the remaining entries.
    static void ExpectTranslated(const Bentfold::LocalizationTable& _table, const std::string& _key) {
        const auto entry =
            std::find_if(_table.entries.begin(), _table.entries.end(), [&](const auto& _e) { return _e.key == _key; });
        ASSERT_NE(entry, _table.entries.end()) << "no text for " << _key;
        EXPECT_FALSE(entry->en.empty()) << _key;
        EXPECT_FALSE(entry->ru.empty()) << _key;
        // Equal texts count as untranslated, so a name spelled the same in both languages fails
        // here too.
        EXPECT_NE(entry->en, entry->ru) << _key << " is not translated";
    }
};

} // namespace

TEST_F(Catalogs, EveryMapResolvesToItsSceneAndPreview) {
    const auto content = Content();
    ASSERT_NE(content, nullptr);
    const auto& maps = content->maps->maps;
    // Fatal, because front() on an empty list would be undefined.
    ASSERT_GE(maps.size(), 3u);
    EXPECT_EQ(maps.front().id, "Polygon") << "the default map comes first";
    std::set<std::string> ids;
    for (const auto& map : maps) {
        EXPECT_TRUE(ids.insert(map.id).second) << map.id << " twice";
        // Compares addresses: Find must hand out the catalog's own element, not an equal entry
        // elsewhere.
        EXPECT_EQ(content->maps->Find(map.id), &map);
        EXPECT_FALSE(map.displayName.empty());
        EXPECT_TRUE(Parse(map.scene, false)) << map.scene;
        const auto preview = Picture(map.preview);
        ASSERT_TRUE(preview) << map.preview;
        EXPECT_EQ(preview->width(), 640);
        EXPECT_EQ(preview->height(), 360);
        ExpectTranslated(content->localization, map.description);
    }
}

TEST_F(Catalogs, EveryPropResolvesToItsTemplateAndIcon) {
    const auto content = Content();
    ASSERT_NE(content, nullptr);
    const auto& props = content->props->props;
    std::set<std::string> ids;
    for (const char* id : {"ramp", "crate", "barrel", "cone", "box_wall", "hay_bale"}) ids.insert(id);
    for (const auto& prop : props) {
        // Erasing gives 1 for an expected id seen for the first time and 0 for an unknown or
        // repeated one. A second "crate" would therefore fail here, and whatever is left after the
        // loop was never in the catalog.
        EXPECT_EQ(ids.erase(prop.id), 1u) << prop.id;
        const auto tree = Parse(prop.templateKey, true);
        EXPECT_TRUE(tree) << prop.templateKey;
        const auto icon = Picture(prop.icon);
        ASSERT_TRUE(icon) << prop.icon;
        EXPECT_EQ(icon->width(), 128);
        // On a clear background, with the prop in the middle.
        EXPECT_EQ(icon->GetPixel(0, 0).a, 0);
        EXPECT_GT(icon->GetPixel(64, 64).a, 200);
        ExpectTranslated(content->localization, prop.displayName);
        EXPECT_GT(prop.spawnDistance, 0.0f);
    }
    EXPECT_TRUE(ids.empty()) << "missing props";
}
