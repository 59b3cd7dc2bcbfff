/*
 * Checks the game's text table as a whole: keys are unique, both languages are filled in, and the
 * Russian texts contain Cyrillic apart from a few exceptions. One pass over the rows gathers the
 * keys, and the keys the UI needs are then looked up among them. A row that no listed key uses is
 * not a failure.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "UiTestSupport.h"
#include "game/ui/loading/LoadingScreen.h"

namespace {

// Every key the settings panel, the loading screen, the HUD controls and the HUD ask for.
const char* const UsedKeys[] = {
    "settings.title",     "settings.cat.graphics", "settings.cat.controls", "settings.cat.game",
    "settings.quality",   "settings.low",          "settings.medium",       "settings.high",
    "settings.shadows",   "settings.bloom",        "settings.grass",        "settings.renderscale",
    "settings.framerate", "settings.fps30",        "settings.fps60",        "settings.fps120",
    "settings.fpsmax",    "settings.fps",          "settings.controls",     "settings.buttons",
    "settings.wheel",     "settings.tilt",         "settings.sensitivity",  "settings.fov",
    "settings.volume",    "settings.language",     "settings.english",      "settings.russian",
    "settings.skidmarks", "settings.enginedamage", "loading.subtitle",      "hud.kmh",
    // The driving HUD and its panels.
    "hud.brake",          "hud.gas",               "hud.car_here",          "place.hint",
    "place.turn",         "place.height",          "place.confirm",         "place.cancel",
    "pause.title",        "pause.resume",          "pause.respawn",         "pause.settings",
    "pause.restart",      "pause.quit",            "pause.finish",          "results.title",
    "results.distance",   "results.speed",         "results.air",           "results.crash",
    "results.total",      "results.continue",      "ads.multiply",          "props.title",
    "props.clear",        "cars.title",            "cars.on_map",           "cars.mine",
    "cars.driving",       "cars.spawn",            "cars.replace",
};

// One Cyrillic letter is enough, so mixed text such as a Russian phrase with a Latin name passes.
// Empty text gives false.
bool HasCyrillic(const std::string& _text) {
    // Cyrillic letters are U+0400..U+04FF: lead bytes 0xD0..0xD3 in UTF-8.
    for (unsigned char c : _text) {
        // Continuation bytes lie in 0x80..0xBF and cannot be taken for a lead byte; U+0416, for
        // example, is 0xD0 0x96. The loop variable must be unsigned, since as a signed char these
        // bytes would be negative and never match.
        if (c >= 0xD0 && c <= 0xD3) return true;
    }
    return false;
}

} // namespace

TEST(LocalizationTable, EveryRowHasEnglishAndRussianAndEveryUsedKeyIsThere) {
    std::shared_ptr<Bentfold::LocalizationTable> table = UiTest::ContentTable();
    ASSERT_NE(table, nullptr) << "content/data/Localization.json does not read";
    std::set<std::string> keys;
    for (const auto& entry : table->entries) {
        // The insert reports false for a key already in the set, so a duplicate is named at its
        // second row.
        EXPECT_TRUE(keys.insert(entry.key).second) << "a second row for " << entry.key;
        EXPECT_FALSE(entry.en.empty()) << entry.key;
        EXPECT_FALSE(entry.ru.empty()) << entry.key;
        // Numbers and the language names stay as they are; every other text is written in Russian.
        const bool neutral =
            entry.key.rfind("settings.fps", 0) == 0 && entry.key != "settings.fps" && entry.key != "settings.fpsmax";
        // The prefix test makes "settings.fps30" neutral, while "settings.fps" and
        // "settings.fpsmax" are taken out again and need Cyrillic. The name of Russian is checked
        // too; only that of English is exempt.
        if (!neutral && entry.key != "settings.english") {
            EXPECT_TRUE(HasCyrillic(entry.ru)) << entry.key;
        }
    }
    // UsedKeys is kept by hand, so a key newly used by the UI must be added there to be checked.
    std::set<std::string> used(std::begin(UsedKeys), std::end(UsedKeys));
    // Tips are numbered from 1, and raising TipCount makes this test demand a row for each new
    // tip.
    for (int tip = 1; tip <= Bentfold::UI::LoadingScreen::TipCount; ++tip) used.insert("tip." + std::to_string(tip));
    for (const std::string& key : used) EXPECT_EQ(keys.count(key), 1u) << key;
}
