/*
 * Checks planCopy, which says for one copy of a job how much to cut from its start and end and
 * which pause command follows it. The first copy keeps the header and the last keeps the trailer,
 * so copies sent one after another read as a single document. The source changes the footer alone,
 * not the trims.
 */
#include <gtest/gtest.h>

#include "children/copy_policy.h"

namespace {

constexpr CopySource translated = CopySource::translatedDocument;
constexpr CopySource raw = CopySource::rawFile;

struct Expected {
    int32_t trimStart;
    int32_t trimEnd;
    const char* footer;
};

struct Case {
    int32_t copies;
    CopySource source;
    std::vector<Expected> perCopy;
};

TEST(CopyPolicy, HeaderOnFirstTrailerOnLastPauseBetween) {
    const Case cases[] = {
        // Translated files: the pause goes between copies, never after the last.
        {1, translated, {{0, 0, ""}}},
        {2, translated, {{0, 7, "27,80"}, {727, 0, ""}}},
        {3, translated, {{0, 7, "27,80"}, {727, 7, "27,80"}, {727, 0, ""}}},
        {5, translated, {{0, 7, "27,80"}, {727, 7, "27,80"}, {727, 7, "27,80"}, {727, 7, "27,80"},
                   {727, 0, ""}}},
        // Raw files: the same trims, and every copy carries the pause command.
        {1, raw, {{0, 0, "27,80"}}},
        {2, raw, {{0, 7, "27,80"}, {727, 0, "27,80"}}},
        {3, raw, {{0, 7, "27,80"}, {727, 7, "27,80"}, {727, 0, "27,80"}}},
    };
    for (const Case& c : cases) {
        for (int32_t k = 0; k < c.copies; ++k) {
            CopyPlan plan = planCopy(c.copies, k, 727, 7, c.source, "27,80");
            // Copies are numbered from 0 in planCopy and from 1 in the failure text. The list in a
            // case needs one entry for each copy, or this index runs past its end. For copy 2 of
            // 3, k is 1: neither first nor last, it loses 727 at the start and 7 at the end.
            const Expected& e = c.perCopy[static_cast<std::size_t>(k)];
            std::string where = "copy " + std::to_string(k + 1) + " of " + std::to_string(c.copies) +
                                (c.source == translated ? " translated" : " raw");
            EXPECT_EQ(plan.trimStart, e.trimStart) << where;
            EXPECT_EQ(plan.trimEnd, e.trimEnd) << where;
            EXPECT_EQ(plan.footer, e.footer) << where;
        }
    }
}

TEST(CopyPolicy, UsesTheGivenHeaderAndTrailerSizes) {
    CopyPlan middle = planCopy(3, 1, 729, 9, translated, "1");
    EXPECT_EQ(middle.trimStart, 729);
    EXPECT_EQ(middle.trimEnd, 9);
}

TEST(CopyPolicy, EmptyPauseCommandGivesEmptyFooters) {
    EXPECT_EQ(planCopy(3, 0, 727, 7, translated, "").footer, "");
    EXPECT_EQ(planCopy(3, 0, 727, 7, raw, "").footer, "");
}

}  // namespace
