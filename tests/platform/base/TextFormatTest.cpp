/*
 * Checks number patterns one at a time through FormatValue, then whole strings through Format,
 * where an item picks an argument by index and may add a width or a pattern. Text that cannot be
 * filled in comes back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/TextFormat.h"

using Platform::FormatArg;
using Platform::TextFormat;

// One row of the table: a value, the pattern applied to it and the exact text wanted.
struct ValueCase {
    FormatArg value;
    const char* format;
    const char* expected;
};

class TextFormatValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(TextFormatValues, Pattern) {
    const ValueCase& c = GetParam();
    // The pattern is printed on failure because the rows have no names of their own.
    EXPECT_EQ(TextFormat::FormatValue(c.value, c.format), c.expected) << "format " << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextFormatValues,
    ::testing::Values(ValueCase{12.345f, "0.00", "12.35"}, ValueCase{12.0f, "0.00", "12.00"},
                      ValueCase{0.25f, "0.0", "0.3"},      // halves away from zero on the decimal digits
                      ValueCase{2.5, "0", "3"}, ValueCase{-2.5, "0", "-3"}, ValueCase{1.5f, "0.#", "1.5"},
                      ValueCase{1.0f, "0.#", "1"}, ValueCase{0.04f, "0.#", "0"}, ValueCase{-0.04f, "0.0", "0.0"},
                      ValueCase{7, "00", "07"}, ValueCase{123, "00", "123"}, ValueCase{9.96f, "0.0", "10.0"},
                      ValueCase{0.5, "#.#", ".5"}, ValueCase{1234567, "#,0", "1,234,567"},
                      ValueCase{2500, "N0", "2,500"}, ValueCase{1234.5678, "N2", "1,234.57"},
                      ValueCase{-1234.5, "N0", "-1,235"}, ValueCase{3.14159, "F2", "3.14"}, ValueCase{42, "D5", "00042"},
                      ValueCase{0.1f, "", "0.1"}, ValueCase{1.0f / 3.0f, "", "0.33333334"}, ValueCase{100.0, "", "100"},
                      ValueCase{-7, "", "-7"}, ValueCase{std::string("text"), "0.0", "text"},
                      ValueCase{59.999f, "00", "60"}, ValueCase{1e20, "", "1E+20"}));

TEST(TextFormat, CompositeItemsAndEscapes) {
    EXPECT_EQ(TextFormat::Format("{0}:{1:00}.{2}", 3, 7, 5), "3:07.5");
    EXPECT_EQ(TextFormat::Format("{0:0.00} km", 12.3456f), "12.35 km");
    EXPECT_EQ(TextFormat::Format("{1} {0}", "a", "b"), "b a");
    EXPECT_EQ(TextFormat::Format("{{0}} {0}", 5), "{0} 5");
    // A positive width pads on the left, a negative one on the right.
    EXPECT_EQ(TextFormat::Format("[{0,4}] [{0,-4}]", 7), "[   7] [7   ]");
    EXPECT_EQ(TextFormat::Format("+{0}  x{1:0.0}", 120, 2.0f), "+120  x2.0");
    EXPECT_EQ(TextFormat::Format("[Wallet] {0}: {1} is over the limit {2}, paid {3}.", "Run", int64_t(900), 800, 0),
              "[Wallet] Run: 900 is over the limit 800, paid 0.");
}

TEST(TextFormat, MalformedItemsAndMissingArgumentsStayAsWritten) {
    // A bad item does not stop the rest: {0} is still filled in.
    EXPECT_EQ(TextFormat::Format("{2} of {0}", 1), "{2} of 1");
    EXPECT_EQ(TextFormat::Format("open {0", 1), "open {0");
    EXPECT_EQ(TextFormat::Format("{x}", 1), "{x}");
    EXPECT_EQ(TextFormat::Format("no items"), "no items");
}
