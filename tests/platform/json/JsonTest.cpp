/*
 * The tests cover writing structs as JSON text and reading them back through Platform::Json.
 * BENTFOLD_JSON_RECORD names the fields of a struct, and Write and Read work from that list. Two
 * kinds of bad input are kept apart: text that is broken or has the wrong shape gives no result,
 * while a null or a number that does not fit leaves that field at its default and the rest is
 * read. Both log a warning with the name passed to Read, which LogCapture collects for the checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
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
// zeta stands first although it is last in the alphabet, so keys sorted by name, as a plain
// nlohmann::json object keeps them, would fail the order test.
BENTFOLD_JSON_RECORD(Record, zeta, coins, volume, vibration, items)

} // namespace

TEST(Json, WritesCompactInDeclarationOrder) {
    // volume must come out as 0.8, the shortest text for the float, and not as the longer digits
    // of the same value widened to double.
    Record r;
    r.items.push_back(Inner{3, "00FF00"});
    EXPECT_EQ(Platform::Json::Write(r),
              R"({"zeta":"z","coins":250,"volume":0.8,"vibration":true,"items":[{"level":3,"colour":"00FF00"}]})");
}

TEST(Json, MissingKeysKeepDefaultsAndBadInputGivesNothing) {
    // The rule holds inside the array too: the item gives just a colour, so its level stays 1. The
    // unknown key is passed over.
    auto r = Platform::Json::Read<Record>(R"({"coins": 7, "items": [{"colour": "123456"}], "unknown": 1})", "test");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->coins, 7);
    EXPECT_EQ(r->zeta, "z");
    EXPECT_EQ(r->volume, 0.8f);
    ASSERT_EQ(r->items.size(), 1u);
    EXPECT_EQ(r->items[0].level, 1);
    EXPECT_EQ(r->items[0].colour, "123456");

    // Three ways to fail: broken syntax, a string where a number belongs, and an array instead of
    // an object. Each gives one warning.
    Platform::LogCapture capture;
    EXPECT_FALSE(Platform::Json::Read<Record>("{broken", "save.json").has_value());
    EXPECT_FALSE(Platform::Json::Read<Record>(R"({"coins": "many"})", "save.json").has_value());
    EXPECT_FALSE(Platform::Json::Read<Record>("[1, 2]", "save.json").has_value());
    EXPECT_EQ(capture.Count(Platform::LogLevel::Warning), 3);
    EXPECT_TRUE(capture.Contains("save.json"));
}

namespace {

// Apart from coins, the numbers have defaults other than zero, so a kept default can be told from
// a value that was merely zeroed.
struct Numbers {
    float scale = 0.75f;
    double distance = 2.5;
    int32_t quality = 1;
    int64_t coins = 0;
    uint8_t level = 3;
    std::string name = "n";
    bool on = true;
    Inner inner;
};
BENTFOLD_JSON_RECORD(Numbers, scale, distance, quality, coins, level, name, on, inner)

} // namespace

// Whatever a value became in memory, the text stays readable: a value with no
// finite form is written as the field's default.
TEST(Json, NonFiniteValuesAreWrittenAsTheFieldsDefault) {
    Numbers n;
    n.scale = std::numeric_limits<float>::infinity();
    n.distance = std::numeric_limits<double>::quiet_NaN();
    const std::string text = Platform::Json::Write(n);
    // nlohmann::json writes infinity and NaN as null, which would show up here.
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("scale":0.75,"distance":2.5,)"), std::string::npos) << text;
    n.scale = -std::numeric_limits<float>::infinity();
    n.distance = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(Platform::Json::Write(n), text);
}

// The largest float is written as its shortest decimal, which reads as a double
// just above it; it reads back as itself, and a number beyond its rounding does not.
TEST(Json, TheLargestFloatReadsBack) {
    for (const float largest : {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}) {
        Numbers n;
        n.scale = largest;
        Platform::LogCapture capture;
        const std::optional<Numbers> back = Platform::Json::Read<Numbers>(Platform::Json::Write(n), "test");
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->scale, largest);
        EXPECT_TRUE(capture.lines().empty());
    }
    // The largest float is about 3.40282347e38 and numbers up to about 3.40282357e38 still round
    // to it. 3.4028236e38 lies above that and would become infinity.
    EXPECT_FALSE(Platform::Json::Floating<float>(nlohmann::json(3.4028236e38)).has_value());
    EXPECT_EQ(Platform::Json::Floating<double>(nlohmann::json(1.7976931348623157e308)), 1.7976931348623157e308);
}

// A value no field can hold keeps the field's default, with one warning naming
// the file and the fields, and the rest of the file is read.
TEST(Json, NullAndOutOfRangeNumbersKeepTheDefault) {
    struct Case {
        const char* text;
        const char* fields;
    };
    // Several cases sit next to a limit or would wrap in a plain cast: 4294967296 to 0 in 32 bits,
    // 18446744073709551615 to -1 in signed 64 bits, 256 to 0 and -1 to 255 in 8 bits. The second
    // string is the list expected in the warning, in the order of the fields, with a dot for
    // nested ones.
    const Case cases[] = {
        {R"({"scale":null})", "scale"},
        {R"({"scale":1e39})", "scale"},
        {R"({"scale":-1e39})", "scale"},
        {R"({"quality":4294967296})", "quality"},
        {R"({"quality":-2147483649})", "quality"},
        {R"({"quality":3e9})", "quality"},
        {R"({"coins":1e30})", "coins"},
        {R"({"coins":9223372036854775808})", "coins"},
        {R"({"coins":18446744073709551615})", "coins"},
        {R"({"coins":-9.3e18})", "coins"},
        {R"({"level":256})", "level"},
        {R"({"level":-1})", "level"},
        {R"({"name":null,"on":null,"inner":null})", "name, on, inner"},
        {R"({"inner":{"level":1e20}})", "inner.level"},
        {R"({"scale":null,"coins":1e30,"inner":{"level":null}})", "scale, coins, inner.level"},
    };
    for (const Case& c : cases) {
        // A good value beside the bad ones is still read.
        const bool nameIsBad = std::string(c.fields).find("name") != std::string::npos;
        std::string text = c.text;
        // Position 1 is just after the opening brace: {"scale":null} becomes
        // {"name":"kept","scale":null}.
        if (!nameIsBad) text.insert(1, R"("name":"kept",)");
        Numbers want;
        if (!nameIsBad) want.name = "kept";
        Platform::LogCapture capture;
        std::optional<Numbers> n = Platform::Json::Read<Numbers>(text, "save.json");
        ASSERT_TRUE(n.has_value()) << text;
        // Comparing the written text checks the fields together, nested ones included.
        EXPECT_EQ(Platform::Json::Write(*n), Platform::Json::Write(want)) << text;
        // One line for the whole file, even where three fields were bad.
        ASSERT_EQ(capture.lines().size(), 1u) << text;
        EXPECT_EQ(capture.lines()[0].level, Platform::LogLevel::Warning);
        EXPECT_EQ(capture.lines()[0].text,
                  std::string("[Json] save.json: no usable value for ") + c.fields + "; the defaults are kept")
            << text;
    }
}

// Numbers in range are taken as before: whole numbers of any width, and
// floating-point numbers cut to their whole part.
TEST(Json, NumbersInRangeAreRead) {
    Platform::LogCapture capture;
    // 255.9 is above the largest uint8_t, but its whole part fits, so it is accepted as 255.
    // 3.4028234e38 is slightly below the largest float and rounds to it.
    auto n = Platform::Json::Read<Numbers>(
        R"({"scale":3.4028234e38,"distance":-1e300,"quality":-2147483648,"coins":9223372036854775807,)"
        R"("level":255.9,"inner":{"level":5000.0}})",
        "test");
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->scale, std::numeric_limits<float>::max());
    EXPECT_EQ(n->distance, -1e300);
    EXPECT_EQ(n->quality, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(n->coins, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(n->level, 255);
    EXPECT_EQ(n->inner.level, 5000);
    EXPECT_TRUE(capture.lines().empty());

    EXPECT_EQ(Platform::Json::Integer<int64_t>(nlohmann::json(-9223372036854775807LL - 1)), INT64_MIN);
    // Doubles just below 2^63 are 1024 apart, so this is the largest one that fits: 2^63 - 1024.
    EXPECT_EQ(Platform::Json::Integer<int64_t>(nlohmann::json(9.2233720368547748e18)), 9223372036854774784LL);
    // This is 2^63 itself, one more than the largest int64_t. That limit turned into a double
    // rounds up to the same number, so a plain "not greater than" check would let it through.
    EXPECT_FALSE(Platform::Json::Integer<int64_t>(nlohmann::json(9.2233720368547758e18)).has_value());
    EXPECT_FALSE(Platform::Json::Integer<int32_t>(nlohmann::json(std::nan(""))).has_value());
    // A string of digits is not converted to a number.
    EXPECT_FALSE(Platform::Json::Integer<int32_t>(nlohmann::json("7")).has_value());
    EXPECT_EQ(Platform::Json::Integer<uint64_t>(nlohmann::json(18446744073709551615ULL)), UINT64_MAX);
    EXPECT_FALSE(Platform::Json::Integer<uint64_t>(nlohmann::json(-1)).has_value());
}
