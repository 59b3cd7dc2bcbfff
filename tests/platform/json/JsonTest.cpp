#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/json/Json.h"

namespace {

struct Inner {
    int level = 1;
    std::string colour = "FFFFFF";
};
BENTFOLD_JSON_RECORD(Inner, level, colour)

struct Record {
    std::string zeta = "z";
    int64_t coins = 250;
    float volume = 0.8f;
    bool vibration = true;
    std::vector<Inner> items;
};
BENTFOLD_JSON_RECORD(Record, zeta, coins, volume, vibration, items)

} // namespace

TEST(Json, WritesCompactInDeclarationOrder) {
    Record r;
    r.items.push_back(Inner{3, "00FF00"});
    EXPECT_EQ(Platform::Json::Write(r),
              R"({"zeta":"z","coins":250,"volume":0.8,"vibration":true,"items":[{"level":3,"colour":"00FF00"}]})");
}

TEST(Json, MissingKeysKeepDefaultsAndBadInputGivesNothing) {
    auto r = Platform::Json::Read<Record>(R"({"coins": 7, "items": [{"colour": "123456"}], "unknown": 1})", "test");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->coins, 7);
    EXPECT_EQ(r->zeta, "z");
    EXPECT_EQ(r->volume, 0.8f);
    ASSERT_EQ(r->items.size(), 1u);
    EXPECT_EQ(r->items[0].level, 1);
    EXPECT_EQ(r->items[0].colour, "123456");

    Platform::LogCapture capture;
    EXPECT_FALSE(Platform::Json::Read<Record>("{broken", "save.json").has_value());
    EXPECT_FALSE(Platform::Json::Read<Record>(R"({"coins": "many"})", "save.json").has_value());
    EXPECT_FALSE(Platform::Json::Read<Record>("[1, 2]", "save.json").has_value());
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 3);
    EXPECT_TRUE(capture.Contains("save.json"));
}
