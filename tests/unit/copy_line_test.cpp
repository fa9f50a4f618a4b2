#include <gtest/gtest.h>

#include "driver/copy_line.h"

namespace {

// The line tactwrap prints is the one the printer application reads back.
TEST(CopyLine, OnlyTactwrapsCopyLinesSayHowFarAJobHasCome) {
    EXPECT_EQ(copyLine(2, 3), "* Copy 2 of 3...");
    EXPECT_EQ(copyProgress(copyLine(12, 20)), "Copy 12 of 20");
    EXPECT_EQ(copyProgress("* Copy 2 of 3..."), "Copy 2 of 3");
    EXPECT_EQ(copyProgress("* Copy 12 of 20..."), "Copy 12 of 20");
    for (const char* other : {"TACTWRAP", "Printing document:", "* Copy 2 of 3", "Copy 2 of 3...",
                              "* Cop...", ""}) {
        EXPECT_FALSE(copyProgress(other).has_value()) << other;
    }
}

}  // namespace
