// The sender's progress line: bytes, percent, and the time left at the rate so far.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "progress.h"

namespace {

TEST(SenderProgressLine, ShowsBytesPercentAndTimeLeftAtTheRateSoFar) {
    struct Case {
        int64_t sent, total, elapsedMs;
        const char* line;
    };
    const Case cases[] = {
        {0, 1000, 0, "COM1 0 of 1000 bytes, 0%"},
        {0, 1000, 5000, "COM1 0 of 1000 bytes, 0%"},  // no rate yet, so no time
        {250, 1000, 1000, "COM1 250 of 1000 bytes, 25%, 0:03 left"},
        {999, 1000, 1000, "COM1 999 of 1000 bytes, 99%, 0:01 left"},  // the last second shows
        {12000, 480000, 3000, "COM1 12000 of 480000 bytes, 2%, 1:57 left"},
        {1000, 4000, 1200000, "COM1 1000 of 4000 bytes, 25%, 1:00:00 left"},
        {1000, 1000, 2000, "COM1 1000 of 1000 bytes, 100%, 0:00 left"},
        {0, 0, 0, "COM1 0 of 0 bytes, 100%"},  // a copy with nothing in it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressLine("COM1", c.sent, c.total, std::chrono::milliseconds(c.elapsedMs)),
                  c.line);
    }
}

}  // namespace
