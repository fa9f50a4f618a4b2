// Two runs of the real tactwrap in one folder, where the temporary file is shared: one waits
// for the other, and a killed one blocks nobody.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#ifndef _WIN32
#include <unistd.h>

#include <csignal>
#endif

#include "e2e_expect.h"
#include "sandbox.h"

namespace {

const std::string waiting = "Waiting for another print from this folder to finish...\n";

// One run in the shared folder, with logs and a console of its own.
struct OneRun {
    ProcessRequest request;
    fs::path children;  // the recorders' log of its children's arguments
    fs::path sent;      // what its port sender read from the file it was given
};

OneRun runIn(const Sandbox& box, const std::string& name, Args args, int senderSleepMs) {
    OneRun run{box.request, box.root / (name + ".children.log"), box.root / (name + ".sent.log")};
    run.request.args = std::move(args);
    run.request.captureName = name;
    run.request.environment = {{"TACTWRAP_TEST_LOG", run.children.string()},
                               {"RECORDER_SENT_LOG", run.sent.string()},
                               {"RECORDER_SENDER_SLEEP_MS", std::to_string(senderSleepMs)}};
    return run;
}

bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Once its port sender has started, a run holds the folder.
void awaitFirstCopy(const OneRun& run) {
    ASSERT_TRUE(eventually([&] { return recordedRuns(run.children).size() >= 2; }));
}

// Starts a, then b once a holds the folder; both results, once both have ended.
std::pair<ProcessResult, ProcessResult> secondStartsWhileFirstPrints(const OneRun& a,
                                                                     const OneRun& b) {
    StartedProcess first(a.request);
    awaitFirstCopy(a);
    StartedProcess second(b.request);
    ProcessResult resultA = first.wait();
    return {resultA, second.wait()};
}

std::string timesText(const std::string& line, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += line;
    return text;
}

class FolderLock : public testing::Test {
protected:
    void SetUp() override {
        E2ECase c;
        c.name = std::string("FolderLock_") +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        c.files = {ini, {"a.txt", "document A\n"}, {"b.txt", "document B\n"}};
        box = makeSandbox(c);
        binPrefix = (box.bin / "").string();
    }
    Sandbox box;
    std::string binPrefix;
};

// The second run waits, says so once, and then prints; each copy carries its own document.
TEST_F(FolderLock, TwoRunsAtOnceEachPrintTheirOwnDocument) {
    OneRun a = runIn(box, "a", {"a.txt", "/X:3"}, 1000);
    OneRun b = runIn(box, "b", {"b.txt", "/X:2"}, 0);

    auto [resultA, resultB] = secondStartsWhileFirstPrints(a, b);

    EXPECT_EQ(resultA.exitStatus, 0);
    EXPECT_EQ(resultA.out, banner + printing("a.txt", 3));
    EXPECT_EQ(resultA.err, "");
    EXPECT_EQ(textOfFile(a.sent.string()), timesText("translated document A\n", 3));
    EXPECT_EQ(recordedRuns(a.children),
              expectedRuns({translator("a.txt"), sender("0,7", tempFile, "27,80"),
                            sender("727,7", tempFile, "27,80"), sender("727,0", tempFile, "")},
                           binPrefix, box.work));

    EXPECT_EQ(resultB.exitStatus, 0);
    EXPECT_EQ(resultB.out, waiting + banner + printing("b.txt", 2));
    EXPECT_EQ(resultB.err, "");
    EXPECT_EQ(textOfFile(b.sent.string()), timesText("translated document B\n", 2));
    EXPECT_EQ(recordedRuns(b.children),
              expectedRuns({translator("b.txt"), sender("0,7", tempFile, "27,80"),
                            sender("727,0", tempFile, "")},
                           binPrefix, box.work));

    EXPECT_EQ(directoryListing(box.work), (Args{"a.txt", "b.txt", "tactform.ini"}));
}

// Killed in the middle of a copy, its port sender still running: the next run neither waits
// nor leaves anything of the dead one behind.
TEST_F(FolderLock, KilledRunBlocksNoOne) {
    OneRun a = runIn(box, "a", {"a.txt", "/X:2"}, 3000);
    OneRun b = runIn(box, "b", {"b.txt"}, 0);

    StartedProcess killed(a.request);
    awaitFirstCopy(a);
    killed.kill();
    ProcessResult resultA = killed.wait();
    ASSERT_NE(resultA.exitStatus, 0);
    ProcessResult resultB = runProcess(b.request);

    EXPECT_EQ(resultB.exitStatus, 0);
    EXPECT_EQ(resultB.out, banner + printing("b.txt", 1));
    EXPECT_EQ(resultB.err, "");
    EXPECT_EQ(textOfFile(b.sent.string()), "translated document B\n");
    EXPECT_EQ(recordedRuns(b.children),
              expectedRuns({translator("b.txt"), sender("0,0", tempFile, "")}, binPrefix, box.work));
    EXPECT_EQ(directoryListing(box.work), (Args{"a.txt", "b.txt", "tactform.ini"}));
}

#ifndef _WIN32
// A stop request ends the wait: nothing of the waiting run is run, and the other goes on.
TEST_F(FolderLock, StopWhileWaitingEndsTheWait) {
    OneRun a = runIn(box, "a", {"a.txt", "/X:2"}, 1000);
    OneRun b = runIn(box, "b", {"b.txt"}, 0);

    StartedProcess first(a.request);
    awaitFirstCopy(a);
    StartedProcess second(b.request);
    const std::string output = (box.root / "b.out").string();
    ASSERT_TRUE(eventually([&] { return textOfFile(output) == waiting; }));
    second.sendSignal(SIGTERM);
    ProcessResult resultB = second.wait();
    ProcessResult resultA = first.wait();

    EXPECT_EQ(resultB.endSignal, SIGTERM);
    EXPECT_EQ(resultB.out, waiting);
    EXPECT_EQ(resultB.err, stopped("terminated"));
    EXPECT_EQ(recordedRuns(b.children), std::vector<Args>{});
    EXPECT_EQ(resultA.exitStatus, 0);
    EXPECT_EQ(textOfFile(a.sent.string()), timesText("translated document A\n", 2));
    EXPECT_EQ(directoryListing(box.work), (Args{"a.txt", "b.txt", "tactform.ini"}));
}
// A folder every user may print in, as on a shared drive. Root's runs share it with an
// unprivileged user's, which start through setpriv.
class SharedFolder : public FolderLock {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a second user needs the tests to run as root";
        FolderLock::SetUp();
        for (const fs::path& dir : {fs::path(box.scratch.path()), box.root, box.work}) {
            fs::permissions(dir, fs::perms::all);
        }
    }
    // The lock file as a run of root's leaves it, made under the usual umask.
    void leaveLockFile(fs::perms mode) {
        std::ofstream(box.work / lockFile) << "";
        fs::permissions(box.work / lockFile, mode);
    }
    static OneRun asOtherUser(OneRun run) {
        const Args setpriv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        run.request.wrapper.insert(run.request.wrapper.begin(), setpriv.begin(), setpriv.end());
        return run;
    }
    const std::string lockFile = "TFMTMP01.LCK";
};

// The other user's run waits for root's, whose lock file it may only read, and each sends its
// own document.
TEST_F(SharedFolder, AnotherUsersRunWaitsForTheLockRootMade) {
    OneRun a = runIn(box, "a", {"a.txt", "/X:3"}, 1000);
    OneRun b = asOtherUser(runIn(box, "b", {"b.txt", "/X:2"}, 0));

    auto [resultA, resultB] = secondStartsWhileFirstPrints(a, b);

    EXPECT_EQ(resultA.exitStatus, 0);
    EXPECT_EQ(textOfFile(a.sent.string()), timesText("translated document A\n", 3));
    EXPECT_EQ(resultB.exitStatus, 0);
    EXPECT_EQ(resultB.out, waiting + banner + printing("b.txt", 2));
    EXPECT_EQ(resultB.err, "");
    EXPECT_EQ(textOfFile(b.sent.string()), timesText("translated document B\n", 2));
    EXPECT_EQ(directoryListing(box.work), (Args{"a.txt", "b.txt", "tactform.ini"}));
}

// A lock file that root's killed run left, readable by all, serves the other user too.
TEST_F(SharedFolder, AnotherUserTakesTheLockFileRootLeft) {
    leaveLockFile(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    OneRun b = asOtherUser(runIn(box, "b", {"b.txt"}, 0));

    ProcessResult result = runProcess(b.request);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, banner + printing("b.txt", 1));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(textOfFile(b.sent.string()), "translated document B\n");
}

// A lock file the user may not open at all could hide a print under way: nothing is run, and
// the file is named.
TEST_F(SharedFolder, LockFileThatCannotBeOpenedStopsTheRun) {
    leaveLockFile(fs::perms::owner_read | fs::perms::owner_write);
    OneRun b = asOtherUser(runIn(box, "b", {"b.txt", "/X:2"}, 0));

    ProcessResult result = runProcess(b.request);

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "ERROR: Cannot open TFMTMP01.LCK, the lock that keeps the prints of this folder "
              "apart; its owner can make it readable for all or remove it\n"
              "Printing is aborted!\n");
    EXPECT_EQ(recordedRuns(b.children), std::vector<Args>{});
    EXPECT_EQ(directoryListing(box.work), (Args{"TFMTMP01.LCK", "a.txt", "b.txt", "tactform.ini"}));
}
#endif

}  // namespace
