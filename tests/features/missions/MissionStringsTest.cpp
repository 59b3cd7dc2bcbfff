/*
 * Walks the table of mission texts, switches the language for each row and compares what the
 * lookup returns with the row's own English and Russian. Two helpers judge the texts themselves,
 * one by placeholders, the other by alphabet.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "MissionsTestSupport.h"
#include "features/missions/MissionStrings.h"
#include "game/core/localization/Loc.h"

using namespace Bentfold;
using namespace Bentfold::Missions;

namespace {

using MissionTexts = MissionsTest::Fixture;

// Braces are kept, and as a set neither order nor repeats count: "{0} of {1}" equals "{1} of {0}".
// An open brace that is never closed adds nothing.
std::set<std::string> Placeholders(const std::string& _text) {
    std::set<std::string> found;
    for (size_t open = _text.find('{'); open != std::string::npos; open = _text.find('{', open + 1)) {
        const size_t close = _text.find('}', open);
        if (close != std::string::npos) found.insert(_text.substr(open, close - open + 1));
    }
    return found;
}

// Russian letters in UTF-8 begin with byte 0xD0 or 0xD1; a signed char would be negative and never
// match.
bool HasCyrillic(const std::string& _text) {
    for (unsigned char c : _text) {
        if (c == 0xD0 || c == 0xD1) return true;
    }
    return false;
}

} // namespace

// The start-up hook adds every text, in English and in real Russian, with the
// same placeholders in both; and a text key of every metric's title exists.
TEST_F(MissionTexts, EveryTextExistsInBothLanguages) {
    std::set<std::string> keys;
    for (const MissionStrings::Row& row : MissionStrings::rows) {
        SCOPED_TRACE(row.key);
        keys.insert(row.key);
        Loc::SetLanguage(Language::English);
        EXPECT_EQ(Loc::Get(row.key), row.en);
        Loc::SetLanguage(Language::Russian);
        EXPECT_EQ(Loc::Get(row.key), row.ru);
        EXPECT_TRUE(HasCyrillic(row.ru));
        EXPECT_EQ(Placeholders(row.en), Placeholders(row.ru));
    }
    // A key used twice would leave fewer than 24.
    EXPECT_EQ(keys.size(), 24u);
    for (Metric metric : Metrics::all) EXPECT_TRUE(keys.count("ms.m." + std::string(Metrics::Name(metric))));
    Loc::SetLanguage(Language::Russian);
    EXPECT_EQ(Loc::Format("ms.sub.ready", 2), "Можно забрать: 2");
    Loc::SetLanguage(Language::English);
    EXPECT_EQ(Loc::Format("ms.reset", "1:02:03"), "New tasks in 1:02:03");
}
