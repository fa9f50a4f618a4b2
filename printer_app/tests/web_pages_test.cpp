// The application's web pages in headless Chromium (tests/web/pages.mjs, with Playwright and
// axe-core): read, used from the keyboard by their labels, and changed from this machine and
// from another; a pause command set in the browser is checked on the embosser's line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/embosser_device.h"
#include "reception.h"
#include "support/app_clients.h"
#include "support/ipp_answer.h"
#include "support/job_watch.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/tool_process.h"
#include "support/web_client.h"

namespace fs = std::filesystem;

namespace {

const std::string settings = "[tactform]\r\nreset=27,64,0,27,82\r\npausecommand=27,80,\r\n";

class WebPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        ASSERT_TRUE(fs::exists(webTests + "/node_modules/playwright-core"))
            << "Playwright is not installed: npm ci --prefix printer_app/tests/web "
               "(scripts/test.sh does it)";
        app.dir().write("embosser.ini", settings);
        app.dir().write("letter.txt", "Dear reader,\n\nThe cat and the dog sat on 12 mats.\n");
        ASSERT_TRUE(openToTheApplication(line.path()));
        ASSERT_TRUE(app.addPrinter(
            "embosser", settingsDeviceUri(line.path(), app.dir() / "embosser.ini")))
            << app.log();
        ASSERT_TRUE(app.addPrinter("absent", embosserDeviceUri(absentDevice()))) << app.log();
    }

    // A job still waiting for its device or its line would hold up the server's shutdown.
    void TearDown() override {
        for (const char* printer : {"embosser", "absent"}) app.command({"cancel", "-d", printer, "-a"});
    }

    // A job for the embosser whose device is not there: it waits, listed, with a Cancel button.
    int sendWaitingJob() {
        const int job = send("absent", 1);
        EXPECT_GT(job, 0);
        return job;
    }

    std::string absentDevice() const { return app.dir() / "ttyUSB-absent"; }

    // The command (a JSON array for pages.mjs) that sends printer a job of copies long enough
    // to fill the line, which nobody reads here: its first copy stays under way.
    std::string sendLongJob(int copies, const std::string& printer = "embosser") const {
        if (!fs::exists(app.dir() / "long.txt")) app.dir().write("long.txt", longText());
        return "[\"/usr/bin/ipptool\", \"-t\", \"-d\", \"format=text/plain\", \"-d\", \"copies=" +
               std::to_string(copies) + "\", \"-f\", \"" + (app.dir() / "long.txt") + "\", \"" +
               app.printerUri(printer) + "\", \"" + ippTests + "/print-job.test\"]";
    }

    int send(const std::string& printer, int copies) const {
        return sendJob(app, "letter.txt", "text/plain", copies, printer, "alice");
    }

    // What reaches the line until the job is done and the line has gone quiet.
    std::string printed(int job) {
        return receivedUntilDone(line, app,
                                 [&] { return !finished(jobState(app, job, "embosser").first); });
    }

    // What the log says of jobs, without its debugging lines.
    static std::string jobLines(const std::string& log) {
        std::istringstream lines(log);
        std::string kept;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("[Job ") != std::string::npos && line.rfind("D ", 0) != 0) kept += line + "\n";
        }
        return kept;
    }

    PrinterAppServer app{Listen::everywhere};  // a client on another address must reach it
    Pty line;
};

TEST_F(WebPages, NoPageHasAnAccessibilityViolation) {
    sendWaitingJob();
    ProcessResult o = browse(app, {"accessibility", app.url("http", localhost)});
    EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
    EXPECT_EQ(occurrences(o.out, ": 0 violations"), 7u) << o.out;
    // The forms the browser sent leave it serving.
    HttpAnswer home = httpRequest(localhost, app.port(), "GET", "/");
    EXPECT_EQ(home.status, 200);
    EXPECT_TRUE(home.complete);
}

TEST_F(WebPages, StateJobsCancelAndAddingAnEmbosser) {
    const int waiting = sendWaitingJob();
    ProcessResult o = browse(app, {"status", app.url("http", localhost), absentDevice(),
                                   std::to_string(waiting), sendLongJob(3)});
    // The log's job lines come last, where a cut output still shows them.
    EXPECT_EQ(o.exitStatus, 0) << app.log() << o.out << o.err << "\njobs:\n" << jobLines(app.log());
    ProcessResult printers = app.command({"printers"});
    EXPECT_NE(printers.out.find("Embosser in room 12"), std::string::npos) << printers.out;
}

TEST_F(WebPages, APauseCommandSetInTheBrowserReachesTheEmbosser) {
    ProcessResult o = browse(app, {"settings", app.url("http", localhost)});
    ASSERT_EQ(o.exitStatus, 0) << o.out << o.err;
    const int job = send("embosser", 2);
    ASSERT_GT(job, 0);
    const std::string received = printed(job);
    const std::string newPause = "\x1bQ";  // 27,81
    EXPECT_EQ(occurrences(received, newPause), 1u);
    EXPECT_EQ(occurrences(received, "\x1bP"), 0u);  // the config= file's 27,80
    Reception reception = receive(received, newPause);
    EXPECT_EQ(reception.problems, 0) << reception.report;
}

TEST_F(WebPages, WithoutAPauseCommandThePagesSayThatCopiesFollowEachOtherWithNoPause) {
    Pty second;
    ASSERT_TRUE(openToTheApplication(second.path()));
    ASSERT_TRUE(app.addPrinter("single", embosserDeviceUri(second.path()))) << app.log();
    ProcessResult o =
        browse(app, {"pause-words", app.url("http", localhost), sendLongJob(2),
                     sendLongJob(1, "single")});
    app.command({"cancel", "-d", "single", "-a"});
    EXPECT_EQ(o.exitStatus, 0) << o.out << "\njobs:\n" << jobLines(app.log());
}

TEST_F(WebPages, AChangeFromAnotherComputerIsRefusedAndChangesNothing) {
    std::optional<std::string> address = otherAddress();
    if (!address) GTEST_SKIP() << "this machine has no address but loopback";
    sendWaitingJob();  // a job another computer must not be offered to cancel
    ProcessResult o =
        browse(app, {"remote", app.url("http", *address), app.url("http", localhost)});
    EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
    EXPECT_EQ(occurrences(o.out, ": 0 violations"), 1u) << o.out;
    EXPECT_FALSE(fs::exists(app.dir() / "spool/printer-1-settings.ini"));
    // Nothing else changed either: the next job still pauses with the config= file's command.
    const int job = send("embosser", 2);
    ASSERT_GT(job, 0);
    EXPECT_EQ(occurrences(printed(job), "\x1bP"), 1u);
}

}  // namespace
