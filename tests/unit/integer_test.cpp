#include <gtest/gtest.h>

#include "settings/integer.h"

namespace {

struct Accepted {
    const char* text;
    int32_t value;
};

TEST(IntegerConversion, AcceptsDecimalAndHexadecimal) {
    const Accepted cases[] = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"007", 7},  // a leading zero does not mean octal
        {"   19200", 19200},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"+0000000000002147483647", INT32_MAX},
        {"$1B", 27},
        {"x1b", 27},
        {"X1B", 27},
        {"0x50", 80},
        {"0XfF", 255},
        {"  $7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"0xFFFFFFFF", -1},
        {"0x00000010", 16},
    };
    for (const Accepted& c : cases) {
        std::optional<int32_t> value = toInt32(c.text);
        ASSERT_TRUE(value.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
    }
}

TEST(IntegerConversion, RejectsEverythingElse) {
    const char* const cases[] = {
        "",              // empty
        "   ",           // blanks only
        "+",             // lone sign
        "-",
        "$",             // lone prefixes
        "0x",
        "x",
        "12 ",           // trailing blank
        "12a",           // trailing junk
        "\t12",          // only blanks (code 32) are skipped
        "- 1",           // sign not directly followed by digits
        "+-1",
        "2147483648",    // one past the limits
        "-2147483649",
        "99999999999999999999",
        "$100000000",    // nine hex digits
        "0x000000001",
        "-0x10",         // no sign before a prefix
        "+$10",
        "0xG",
        "1,5",
        "1.5",
        "one",
    };
    for (const char* text : cases) EXPECT_FALSE(toInt32(text).has_value()) << '"' << text << '"';
}

}  // namespace
