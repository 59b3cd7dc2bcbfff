/*
 * Keeps the feature's texts complete by comparing the table of strings with the keys that its
 * source files really use, in both languages. KeysInSources scans the source tree at run time, so
 * a new key in the code fails the test until the table has a row for it. The remaining tests cover
 * repeated initialisation, the texts' return after a scene load, and the switch that shows the
 * tab. Loc and the list of garage tiles are shared by the whole process, so a test sets the
 * language it needs.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "features/multiplayer/service/OnlineService.h"
#include "features/multiplayer/service/OnlineStrings.h"
#include "features/multiplayer/ui/OnlineTab.h"
#include "features/multiplayer/ui/OnlineUi.h"
#include "game/core/localization/Loc.h"
#include "game/ui/extensions/UiExtensions.h"
#include "platform/files/Files.h"
#include "platform/scene/SceneManager.h"

using namespace Bentfold;
using namespace Bentfold::Net;

namespace {

// Every "net.…" key written in the feature's sources.
std::set<std::string> KeysInSources() {
    std::set<std::string> keys;
    const std::filesystem::path root = std::filesystem::path(BENTFOLD_SOURCE_DIR) / "features/multiplayer";
    for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = file.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        const std::string text = Platform::Files::ReadText(file.path().string()).value_or("");
        // The match starts at the opening quote, which the cut below leaves out. For "net.tab"
        // with that quote at offset 10, end stops at 18 and the 18 - 10 - 1 = 7 characters from 11
        // on are kept.
        for (std::size_t at = text.find("\"net."); at != std::string::npos; at = text.find("\"net.", at + 1)) {
            std::size_t end = at + 1;
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold in UTF-8 text.
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == '_'))
                ++end;
            // A key ends at its closing quote; "net.err." + code is a prefix the session completes.
            if (end < text.size() && text[end] == '"' && text[end - 1] != '.')
                keys.insert(text.substr(at + 1, end - at - 1));
        }
    }
    return keys;
}

bool HasCyrillic(const std::string& _text) {
    // Cyrillic letters are encoded 0xD0 or 0xD1 then a continuation byte.
    for (const char c : _text) {
        if (c == '\xD0' || c == '\xD1') return true;
    }
    return false;
}

std::string Text(const std::string& _key, Language _language) {
    // The language is global and stays set after the call, so a later Loc::Get in the same test
    // still uses it.
    Loc::SetLanguage(_language);
    return Loc::Get(_key);
}

} // namespace

TEST(OnlineTexts, EveryKeyTheFeatureUsesHasEnglishAndRussian) {
    OnlineStrings::Register();
    std::set<std::string> table;
    for (const OnlineStrings::Row& row : OnlineStrings::entries()) {
        // insert reports false when the key is already there, which catches a key with two rows.
        EXPECT_TRUE(table.insert(row.key).second) << "twice: " << row.key;
        const std::string en = row.en;
        // Texts made only of placeholders, digits and slashes, such as "{0}/{1}", may be the same
        // in both languages.
        if (en.find_first_not_of("{}0123456789/") != std::string::npos) {
            EXPECT_NE(en, std::string(row.ru)) << row.key;
        }
    }
    // Adding or removing a row means changing this count too.
    EXPECT_EQ(table.size(), 70u);
    const std::set<std::string> used = KeysInSources();
    // Without a key known to be in use, a scan that found no files would leave the loop below
    // empty and let the test pass.
    EXPECT_TRUE(used.count("net.err.unreachable")) << "the key scan found nothing";
    for (const std::string& key : used) {
        EXPECT_TRUE(table.count(key)) << "no texts for " << key;
    }
    for (const std::string& key : table) {
        const std::string en = Text(key, Language::English);
        const std::string ru = Text(key, Language::Russian);
        // Text equal to its key is taken as a missing translation.
        EXPECT_NE(en, key);
        EXPECT_NE(ru, key);
        const bool digitsOnly = en.find_first_not_of("{}0123456789/") == std::string::npos;
        if (!digitsOnly) {
            EXPECT_TRUE(HasCyrillic(ru)) << key << ": " << ru;
        }
        // Placeholders carry over.
        for (const char* mark : {"{0}", "{1}", "{2}"}) {
            EXPECT_EQ(en.find(mark) != std::string::npos, ru.find(mark) != std::string::npos) << key << " " << mark;
        }
    }
}

TEST(OnlineTexts, ServerErrorCodesHaveTexts) {
    OnlineStrings::Register();
    // These codes are joined to the prefix at run time, so the source scan cannot see the full
    // keys and they are listed by hand.
    for (const char* code : {"notfound", "full", "newer", "older"}) {
        const std::string key = std::string("net.err.") + code;
        EXPECT_NE(Text(key, Language::English), key);
    }
}

TEST(OnlineInit, RunsTwiceWithOneTileAndTheTextsAddedAgainAfterEverySceneLoad) {
    OnlineService::Init();
    OnlineService::Init();
    ASSERT_NE(Net::UI::OnlineUi::tab(), nullptr);
    // Counts how often this very tile is registered; a second Init that added it again would give
    // 2.
    int tiles = 0;
    for (Bentfold::UI::IGarageExtension* tile : Bentfold::UI::UiExtensions::garage)
        tiles += tile == Net::UI::OnlineUi::tab();
    EXPECT_EQ(tiles, 1);
    EXPECT_EQ(Text("net.tab", Language::English), "Online");
    EXPECT_EQ(Text("net.tab", Language::Russian), "Онлайн");

    // Overwrites the text so that the next check can pass only if the scene load put the real one
    // back.
    Loc::Add("net.tab", "stale", "stale");
    Platform::SceneManager::sceneLoaded.Raise(Platform::Scene{}, Platform::LoadSceneMode::Single);
    EXPECT_EQ(Text("net.tab", Language::English), "Online");
    // Still one listener after the second Init: one more load, one more add, nothing else.
    Loc::Add("net.tab", "stale", "stale");
    Platform::SceneManager::sceneLoaded.Raise(Platform::Scene{}, Platform::LoadSceneMode::Additive);
    EXPECT_EQ(Text("net.tab", Language::Russian), "Онлайн");
}

TEST(OnlineTab, HiddenAsBuiltAndShownOnlyUnderTheSwitch) {
    Net::UI::OnlineTab tab;
    // The build's switch: off as shipped, on in the test build (see features/multiplayer/CMakeLists.txt).
    EXPECT_EQ(Net::UI::OnlineTab::Enabled, BENTFOLD_ONLINE_TAB != 0);
    EXPECT_EQ(tab.visible(), Net::UI::OnlineTab::Enabled);
    // The static overload takes the switch as an argument, so both outcomes are tested whichever
    // way the build has it set.
    EXPECT_TRUE(Net::UI::OnlineTab::visible(true));
    EXPECT_FALSE(Net::UI::OnlineTab::visible(false));
    EXPECT_EQ(tab.labelKey(), "net.tab");
    EXPECT_EQ(tab.order(), 5);
    EXPECT_TRUE(tab.badge().empty());
    OnlineStrings::Register();
    Loc::SetLanguage(Language::English);
    EXPECT_EQ(tab.subtitle(), "Drive with friends");
}
