// The backend under a real CUPS scheduler: jobs submitted with lp to a queue whose device is a
// pseudo-terminal standing in for the embosser's line, checked byte for byte.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "embosser_file.h"
#include "programs.h"
#include "reception.h"
#include "support/cups_server.h"
#include "support/pty.h"
#include "support/tool_process.h"

namespace {

// Sends real jobs through a private CUPS scheduler and compares what reaches a pseudo-terminal
// with bytes put together from separate translations. SetUp() writes the settings and texts and
// adds a queue whose device URI names the pseudo-terminal; a test then submits with lp, and
// printed() reads the line until the queue is empty and silent. The same settings go to the queue
// and to the local translations, which is what makes the two comparable. Where no scheduler can
// run, the tests are skipped.
const std::string settings = "[tactform]\r\nreset=27,64,0,27,82\r\npausecommand=27,80,\r\n";
const std::string pauseCommand = "\x1bP";
// Tied to the five values of reset in the settings above; translated() cuts at this offset.
constexpr std::size_t headerLength = embosser_file::headerBeforeReset + 5;  // five reset bytes above
constexpr auto jobTimeout = std::chrono::seconds(60);
// How long the line must stay silent before printed() believes that nothing more will come. Each
// test that calls it spends at least this long waiting.
constexpr auto quietLine = std::chrono::milliseconds(1500);

// A translated file cut where tactwrap cuts it.
struct Parts {
    std::string header, body, trailer;
};

// Header once, every copy, the pause command between copies, trailer once.
std::string textPrint(const Parts& p, int copies) {
    // For two copies: header, body, pause, body, trailer. No pause follows the trailer, unlike in
    // a raw send.
    std::string bytes = p.header;
    for (int k = 0; k < copies; ++k) bytes += (k > 0 ? pauseCommand : "") + p.body;
    return bytes + p.trailer;
}

// What the virtual embosser would make of the bytes, to show when a check fails.
std::string report(const std::string& received) {
    return receive(received, pauseCommand).report;
}

class CupsQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no test has to ask again
        // whether the scheduler is there.
        if (!cups.running()) GTEST_SKIP() << "No private CUPS scheduler: " << cups.problem();
        cups.dir().write("embosser.ini", settings);
        cups.dir().write("tactform.ini", settings);  // for the translations made here
        cups.dir().write("letter.txt",
                         "Dear reader,\n\nThe cat and the dog sat on 12 mats.\nThat is all.\n");
        cups.dir().write("note.txt", "A second, shorter text.\n");
        // cupsd runs the backend as user lp.
        ASSERT_EQ(chmod(line.path().c_str(), 0666), 0);
        addQueue("embosser", line.path());
    }

    void addQueue(const std::string& name, const std::string& device) {
        ProcessResult added = cups.client(
            "lpadmin", {"-p", name, "-E", "-v",
                        "tactwrap:" + device + "?config=" + (cups.dir() / "embosser.ini"), "-P",
                        cups.ppd()});
        ASSERT_EQ(added.exitStatus, 0) << added.out << added.err;
    }

    // Submits with lp; the job's id, like embosser-1.
    std::string submit(const std::vector<std::string>& arguments) {
        ProcessResult o = cups.client("lp", arguments);
        EXPECT_EQ(o.exitStatus, 0) << o.err;
        const std::string intro = "request id is ";
        // From "request id is embosser-1 (1 file(s))" this takes the text between the intro and
        // the next blank, embosser-1. Output without the intro gives an empty id.
        std::size_t at = o.out.find(intro);
        if (at == std::string::npos) return "";
        at += intro.size();
        return o.out.substr(at, o.out.find(' ', at) - at);
    }

    std::string jobs(const char* which, const std::string& queue) const {
        // Empty output means that the queue has no such jobs, which printed() and the cancel test
        // rely on.
        return cups.client("lpstat", {"-W", which, "-o", queue}).out;
    }

    std::string printerState(const std::string& queue) const {
        return cups.client("lpstat", {"-p", queue}).out;
    }

    // What arrives on the line until no job of the queue is left and the line has gone quiet.
    std::string printed(const std::string& queue = "embosser") {
        // Reading goes on while the jobs run, because a pseudo-terminal holds little and a sender
        // blocks once it is full. Waiting for the queue first and reading afterwards would hang on
        // a long print.
        std::string received;
        auto deadline = std::chrono::steady_clock::now() + jobTimeout;
        auto quietSince = std::chrono::steady_clock::now();
        bool jobsLeft = true;
        // Both conditions have to end: bytes may still sit in the line when the last job leaves
        // the queue, and a silent line may only mean that the next copy has not started.
        while (jobsLeft || std::chrono::steady_clock::now() - quietSince < quietLine) {
            // ADD_FAILURE is used since gtest's fatal checks work only in functions that return
            // void. What has arrived so far is still returned, so the caller can report on it.
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "jobs still there: " << jobs("not-completed", queue)
                              << cups.errorLog();
                break;
            }
            std::size_t before = received.size();
            line.takeWaiting(received);
            // New bytes restart the silence, so quietLine is measured from the last arrival and
            // not from the end of the job.
            if (received.size() != before) quietSince = std::chrono::steady_clock::now();
            jobsLeft = !jobs("not-completed", queue).empty();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return received;
    }

    // The translation of text with the queue's settings, made by tactwrap's translate-only
    // mode into output.
    Parts translated(const std::string& text, const std::string& output) {
        ProcessResult o = run(tactwrapProgram, {text, "/FILE:" + output}, cups.dir().path());
        EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
        std::string file = cups.dir().read(output);
        const std::size_t trailerLength = embosser_file::trailer.size();
        // Guards the cuts below: in a shorter file the unsigned subtraction for the body's length
        // would wrap round, and substr() throws when it starts past the end.
        if (file.size() < headerLength + trailerLength) {
            ADD_FAILURE() << "translation too short: " << file.size() << " bytes";
            return {};
        }
        return {file.substr(0, headerLength),
                file.substr(headerLength, file.size() - headerLength - trailerLength),
                file.substr(file.size() - trailerLength)};
    }

    CupsServer cups;
    Pty line;
};

TEST_F(CupsQueue, EachDocumentTypeArrivesWithItsCopiesPausesHeaderAndTrailer) {
    Parts letter = translated("letter.txt", "letter.tfm");
    // Longer than a header, so copies that lost a header's worth of bytes would show.
    std::string brf;
    for (int page = 0; page < 20; ++page) brf += ",DE> R1D]1\r\n\r\n,! CAT 7 ! DOG\r\n\f";
    cups.dir().write("plain.brf", brf);

    struct Case {
        const char* what;
        std::vector<std::string> lpArguments;
        std::string expected;
    };
    // The three types differ in their pauses. Text has them between copies and one trailer at the
    // end, a raw file has one after each copy including the last, and plain Braille has them
    // between copies with no header or trailer at all.
    const Case cases[] = {
        {"text, three copies", {"-n", "3", "letter.txt"}, textPrint(letter, 3)},
        {"translator's file sent raw, two copies",
         {"-o", "raw", "-n", "2", "letter.tfm"},
         letter.header + letter.body + pauseCommand + letter.body + letter.trailer +
             pauseCommand},
        {"plain Braille, two copies",
         {"-o", "document-format=application/vnd.cups-brf", "-n", "2", "plain.brf"},
         brf + pauseCommand + brf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> arguments{"-d", "embosser"};
        arguments.insert(arguments.end(), c.lpArguments.begin(), c.lpArguments.end());
        std::string job = submit(arguments);
        // Waits until the queue is empty, so the bytes of one case cannot run into those of the
        // next.
        std::string received = printed();
        EXPECT_TRUE(received == c.expected)
            << received.size() << " bytes, expected " << c.expected.size() << "\n"
            << report(received);
        EXPECT_NE(jobs("completed", "embosser").find(job), std::string::npos) << job;
    }
}

TEST_F(CupsQueue, JobsSubmittedTogetherPrintWholeOneAfterTheOther) {
    Parts letter = translated("letter.txt", "letter.tfm");
    Parts note = translated("note.txt", "note.tfm");
    // Both clients are started before either is waited for, so the scheduler may take the jobs in
    // either order. With two copies each, a job slipping in at the other's pause would show.
    std::unique_ptr<StartedProcess> alice =
        cups.startClient("lp", {"-d", "embosser", "-U", "alice", "-n", "2", "letter.txt"});
    std::unique_ptr<StartedProcess> bob =
        cups.startClient("lp", {"-d", "embosser", "-U", "bob", "-n", "2", "note.txt"});
    EXPECT_EQ(alice->wait().exitStatus, 0);
    EXPECT_EQ(bob->wait().exitStatus, 0);
    std::string received = printed();
    std::string first = textPrint(letter, 2), second = textPrint(note, 2);
    // Either order is right; what counts is that each job's header, copies and trailer stay
    // together.
    EXPECT_TRUE(received == first + second || received == second + first) << report(received);
    std::string done = jobs("completed", "embosser");
    EXPECT_NE(done.find("alice"), std::string::npos) << done;
    EXPECT_NE(done.find("bob"), std::string::npos) << done;
}

TEST_F(CupsQueue, AMissingDeviceLeavesTheJobUncompletedWithTheBackendsError) {
    addQueue("broken", "/no/such/device");
    std::string job = submit({"-d", "broken", "-n", "3", "letter.txt"});
    const std::string error =
        "Printing on /no/such/device failed: RAREDE: cannot open /no/such/device";
    std::string state;
    auto deadline = std::chrono::steady_clock::now() + jobTimeout;
    // The state is fetched inside the condition, so after a timeout the last answer is still there
    // for the failure message. The check is repeated because lp returns before the backend has
    // tried the device.
    while ((state = printerState("broken")).find(error) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(state.find(error), std::string::npos) << state << cups.errorLog();
    // The failed job must stay in the queue and not count as printed, so that it is not lost.
    EXPECT_NE(jobs("not-completed", "broken").find(job), std::string::npos);
    EXPECT_EQ(jobs("completed", "broken").find(job), std::string::npos);
}

TEST_F(CupsQueue, ACancelledJobStartsNoFurtherCopy) {
    // Far more than the pseudo-terminal holds: with nobody reading the line, the first copy
    // cannot get through before the cancel.
    std::string text;
    for (int k = 0; k < 6000; ++k) text += "The cat and the dog sat on " + std::to_string(k) + " mats.\n";
    cups.dir().write("long.txt", text);
    Parts book = translated("long.txt", "long.tfm");
    ASSERT_GT(book.body.size(), 200000u);

    std::string job = submit({"-d", "embosser", "-n", "3", "long.txt"});
    // Waits up to 30 seconds for the first bytes without taking any. Reading here would make room
    // in the line and let the copy move on before the cancel.
    pollfd firstBytes{line.controller(), POLLIN, 0};
    ASSERT_EQ(poll(&firstBytes, 1, 30000), 1) << "the first copy starts\n" << cups.errorLog();
    // Gives the first copy time to fill the line and get stuck there.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ProcessResult cancelled = cups.client("cancel", {job});
    EXPECT_EQ(cancelled.exitStatus, 0) << cancelled.err;

    // Only now is the line read, which frees the blocked sender to finish the copy it had begun.
    std::string received = printed();
    // The copy under way is finished, perhaps with the pause command after it; nothing more.
    const std::string firstCopy = book.header + book.body;
    EXPECT_TRUE(received == firstCopy || received == firstCopy + pauseCommand)
        << received.size() << " bytes, the first copy has " << firstCopy.size() << "\n"
        << report(received);
    EXPECT_EQ(jobs("not-completed", "embosser"), "");
    // CUPS lists a cancelled job among the completed ones, so finding it there does not mean that
    // it was printed in full.
    EXPECT_NE(jobs("completed", "embosser").find(job), std::string::npos);
}

}  // namespace
