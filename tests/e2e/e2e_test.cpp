// Runs the real tactwrap for every case of the table and checks everything it did.
#include <gtest/gtest.h>

#include "e2e_case.h"
#include "test_process.h"
#include "sandbox.h"

namespace {

// Runs the program once per table entry in a sandbox built from that entry, then compares its
// status, its streams, the recorded child runs and the files left. The sandbox comes first because
// it holds the request to start, and its logs are read after the process has run. A separate test
// joins both streams to check their order.
class EndToEnd : public testing::TestWithParam<E2ECase> {};

TEST_P(EndToEnd, Run) {
    const E2ECase& c = GetParam();
    Sandbox box = makeSandbox(c);

    ProcessResult result = runProcess(box.request);

    // Joining an empty path adds the closing separator, so a program name can follow directly.
    const std::string binPrefix = (box.bin / "").string();
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(result.endSignal, c.endSignal);
    EXPECT_EQ(result.out, withFolders(c.out, binPrefix, box.work));
    EXPECT_EQ(result.err, withFolders(c.err, binPrefix, box.work));
    EXPECT_EQ(recordedRuns(box.root / "children.log"), expectedRuns(c.runs, binPrefix, box.work));
    EXPECT_EQ(directoryListing(box.work), c.remaining);
    // Unset means unchecked, while an empty list demands an empty log.
    if (c.reads) {
        EXPECT_EQ(lines(textOfFile((box.root / "reads.log").string())), *c.reads);
    }
    if (c.sent) {
        EXPECT_EQ(textOfFile((box.root / "sent.log").string()), *c.sent);
    }
    if (result.stdinConsumed >= 0) {
        EXPECT_EQ(result.stdinConsumed, c.stdinConsumed);
    }
}

// With both streams in one file, every line lands in the order it happened, the children's
// own output included.
TEST(EndToEndLog, RedirectedLogReadsInOrder) {
    E2ECase c;
    c.name = "RedirectedLogReadsInOrder";
    c.args = {"a.txt", "b.txt"};
    c.files = {{"tactform.ini", "pausecommand=27\n"}, {"b.txt", "2"}};
    c.environment = {{"RECORDER_TRANSLATOR_FAIL", "a.txt"}, {"RECORDER_SAY", "child speaking"}};
    Sandbox box = makeSandbox(c);
    box.request.mergeErrorIntoOutput = true;

    ProcessResult result = runProcess(box.request);

    // Three children speak: the translator for a.txt, whose failure means no sender run, then
    // translator and sender for b.txt.
    EXPECT_EQ(result.out,
              "child speaking\nTACTWRAP\n--------\n"
              "Tactform could not properly process file a.txt...\nPrinting is aborted!\n"
              "child speaking\nTACTWRAP\n--------\nPrinting b.txt:\n* Copy 1 of 1...\n"
              "child speaking\n");
}

// Names must be unique and hold just letters, digits or underscores, or googletest rejects them.
std::string caseName(const testing::TestParamInfo<E2ECase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Table, EndToEnd, testing::ValuesIn(e2eCases()), caseName);

}  // namespace
