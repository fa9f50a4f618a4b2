// Who may change what: from this machine the web forms and IPP administer the application
// without a login; from another computer (this machine's own outside address stands in for
// one) they are refused and change nothing, while pages and printing stay open; a job is
// cancelled only by its owner or an administrator.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device/embosser_device.h"
#include "support/app_clients.h"
#include "support/ipp_answer.h"
#include "support/job_watch.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/tool_process.h"
#include "support/web_client.h"

namespace {

namespace fs = std::filesystem;

constexpr auto stateTimeout = std::chrono::seconds(60);

bool refusal(const std::string& status) {
    return status == "client-error-forbidden" || status == "client-error-not-authorized";
}

class Strangers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        if (!other) GTEST_SKIP() << "this machine has no address but loopback to stand in for "
                                    "another computer";
        ASSERT_TRUE(openToTheApplication(line.path()));
        ASSERT_TRUE(app.addPrinter("embosser", embosserDeviceUri(line.path()))) << app.log();
    }

    // Runs an ipptool test file against the printer as seen from address.
    std::string ipp(const std::string& address, const std::string& test,
                    const IppValues& values) const {
        return ippRequest(app.printerUri("embosser", address), test, values, app.dir().path());
    }

    std::string printerState() const {
        return lastShown(::printerState(app), "printer-state").value_or("");
    }

    std::string jobState(int job) const { return ::jobState(app, job, "embosser").first; }

    std::string printers() const { return app.command({"printers"}).out; }

    // A job of alice's, sent from address, that stays printing: far more than the line holds,
    // and nobody reads it.
    int longJob(const std::string& address) const {
        app.dir().write("long.txt", longText());
        std::string o = ipp(address, "named-job.test",
                            {{"filename", app.dir() / "long.txt"}, {"jobname", "long"},
                             {"docname", "long.txt"}, {"requester", "alice"}});
        EXPECT_EQ(ippStatus(o), "successful-ok") << o;
        return std::stoi(lastShown(o, "job-id").value_or("0"));
    }

    // Reads the line meanwhile: a cancelled job ends with the copy under way.
    std::string waitForJobState(int job, const std::string& wanted) const {
        std::string state, received;
        auto deadline = std::chrono::steady_clock::now() + stateTimeout;
        while ((state = jobState(job)) != wanted && std::chrono::steady_clock::now() < deadline) {
            line.takeWaiting(received);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return state;
    }

    PrinterAppServer app{Listen::everywhere};
    std::optional<std::string> other = otherAddress();
    Pty line;
};

// The settings page's fields, with a pause command of its own.
const std::vector<std::pair<std::string, std::string>> newSettings = {
    {"id", "1"},         {"pause", "1"},      {"pausecommand", "27,81"}, {"reset", "27,64"},
    {"baudrate", "960"}, {"parity", "0"},     {"wordlength", "8"}};

TEST_F(Strangers, WebFormsFromAnotherComputerAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        std::string path;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    const Case cases[] = {
        {"add an embosser", "/add", {{"name", "evil"}, {"device", line.path()}}},
        {"change the settings", "/settings", newSettings},
    };
    const std::string settingsBefore = httpRequest(localhost, app.port(), "GET", "/settings?id=1").body;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpAnswer answer = postForm(app, *other, c.path, c.fields);
        EXPECT_EQ(answer.status, 403) << answer.body;
        EXPECT_NE(answer.body.find("Nothing was changed"), std::string::npos) << answer.body;
        EXPECT_EQ(printers(), "embosser\n");
        HttpAnswer settings = httpRequest(localhost, app.port(), "GET", "/settings?id=1");
        EXPECT_EQ(settings.status, 200);
        EXPECT_TRUE(settings.complete);
        EXPECT_EQ(settings.body, settingsBefore);
    }
    // PAPPL's own administration pages, which anybody could use, are not served at all.
    for (const char* page : {"/addprinter", "/config", "/embosser/delete", "/embosser/config"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(httpRequest(*other, app.port(), "GET", page).status, 404);
        EXPECT_EQ(printers(), "embosser\n");
    }
    // Looking stays open.
    for (const char* page : {"/", "/printer?id=1", "/settings?id=1"}) {
        SCOPED_TRACE(page);
        HttpAnswer answer = httpRequest(*other, app.port(), "GET", page);
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.complete);
    }
    // And so is printing.
    app.dir().write("note.txt", "A note.\n");
    // Over TLS, as a CUPS client goes on after PAPPL's HTTP 426 to a plain request (ipptool's
    // own going over has closed without an answer on a loaded machine).
    const std::string sent =
        ippRequest(app.printerUri("embosser", *other, "ipps"), "named-job.test",
                   {{"filename", app.dir() / "note.txt"},
                    {"jobname", "note"},
                    {"docname", "note.txt"},
                    {"requester", "alice"}},
                   app.dir().path());
    ASSERT_EQ(ippStatus(sent), "successful-ok") << sent << app.log();
    // It prints; the server then ends with nothing under way, however busy the machine is.
    const int job = std::stoi(lastShown(sent, "job-id").value_or("0"));
    EXPECT_EQ(waitForJobState(job, "completed"), "completed") << app.log();
}

TEST_F(Strangers, WebFormsFromThisMachineAdministerWithoutALogin) {
    HttpAnswer added =
        postForm(app, localhost, "/add", {{"name", "second"}, {"device", line.path()}});
    EXPECT_EQ(added.status, 303) << added.body;
    EXPECT_EQ(printers(), "embosser\nsecond\n");

    HttpAnswer changed = postForm(app, localhost, "/settings", newSettings);
    EXPECT_EQ(changed.status, 200) << changed.body;
    EXPECT_NE(httpRequest(localhost, app.port(), "GET", "/settings?id=1").body.find("27,81"),
              std::string::npos);
}

// Saved settings take the place of the device's settings file for every job: saved without
// that file's other lines, they would drop them.
TEST_F(Strangers, SettingsAreNotSavedOverASettingsFileThatCannotBeRead) {
    const std::string missing = app.dir() / "missing.ini";
    ASSERT_TRUE(app.addPrinter("second", settingsDeviceUri(line.path(), missing)))
        << app.log();
    std::vector<std::pair<std::string, std::string>> fields = newSettings;
    fields.front() = {"id", "2"};
    HttpAnswer changed = postForm(app, localhost, "/settings", fields);
    EXPECT_EQ(changed.status, 500) << changed.body;
    EXPECT_TRUE(changed.complete);
    EXPECT_NE(changed.body.find("Cannot read the settings in effect, " + missing),
              std::string::npos)
        << changed.body;
    EXPECT_FALSE(fs::exists(app.dir() / "spool/printer-2-settings.ini"));
    EXPECT_EQ(printers(), "embosser\nsecond\n");
}

TEST_F(Strangers, IppAdministrationFromAnotherComputerIsRefused) {
    for (const char* operation : {"Pause-Printer", "Disable-Printer", "Hold-New-Jobs",
                                  "Cancel-Jobs", "Cancel-My-Jobs"}) {
        SCOPED_TRACE(operation);
        std::string o = ipp(*other, "printer-change.test",
                            {{"operation", operation}, {"requester", "mallory"}});
        EXPECT_TRUE(refusal(ippStatus(o))) << o;
        std::string state = ::printerState(app);
        EXPECT_EQ(lastShown(state, "printer-state"), "idle") << state;
        EXPECT_EQ(lastShown(state, "printer-state-reasons"), "none") << state;
    }
    std::string o = ipp(localhost, "printer-change.test",
                        {{"operation", "Pause-Printer"}, {"requester", "mallory"}});
    EXPECT_EQ(ippStatus(o), "successful-ok") << o;
    EXPECT_EQ(printerState(), "stopped");
}

TEST_F(Strangers, OnlyTheOwnerOrAnAdministratorChangesAJob) {
    int job = longJob(*other);
    ASSERT_GT(job, 0);
    ASSERT_TRUE(line.waitForBytes()) << "the job starts\n" << app.log();
    const std::string id = std::to_string(job);

    for (const char* operation : {"Cancel-Job", "Hold-Job", "Release-Job"}) {
        SCOPED_TRACE(std::string(operation) + " as mallory");
        std::string o = ipp(*other, "job-change-as.test",
                            {{"operation", operation}, {"job", id}, {"requester", "mallory"}});
        EXPECT_TRUE(refusal(ippStatus(o))) << o;
        EXPECT_EQ(jobState(job), "processing");
    }
    {
        SCOPED_TRACE("Cancel-Current-Job as mallory");
        std::string o = ipp(*other, "printer-change.test",
                            {{"operation", "Cancel-Current-Job"}, {"requester", "mallory"}});
        EXPECT_TRUE(refusal(ippStatus(o))) << o;
        EXPECT_EQ(jobState(job), "processing");
    }
    {
        SCOPED_TRACE("the web page's cancel button");
        HttpAnswer answer = postForm(app, *other, "/cancel", {{"id", "1"}, {"job", id}});
        EXPECT_EQ(answer.status, 403) << answer.body;
        EXPECT_EQ(jobState(job), "processing");
    }

    std::string o = ipp(*other, "job-change-as.test",
                        {{"operation", "Cancel-Job"}, {"job", id}, {"requester", "alice"}});
    EXPECT_EQ(ippStatus(o), "successful-ok") << o;
    EXPECT_EQ(waitForJobState(job, "canceled"), "canceled");

    // An administrator, on this machine, cancels anybody's job.
    int second = longJob(*other);
    ASSERT_GT(second, 0);
    o = ipp(localhost, "job-change-as.test",
            {{"operation", "Cancel-Job"}, {"job", std::to_string(second)},
             {"requester", "mallory"}});
    EXPECT_EQ(ippStatus(o), "successful-ok") << o;
    EXPECT_EQ(waitForJobState(second, "canceled"), "canceled");
}

// A Cancel button on a page loaded before its job ended, or pressed twice, changes nothing.
TEST_F(Strangers, AJobThatHasEndedIsNotCancelledFromThePage) {
    app.dir().write("letter.txt", "Dear reader.\n");
    std::string o = ipp(localhost, "named-job.test",
                        {{"filename", app.dir() / "letter.txt"}, {"jobname", "letter"},
                         {"docname", "letter.txt"}, {"requester", "alice"}});
    const int job = std::stoi(lastShown(o, "job-id").value_or("0"));
    ASSERT_GT(job, 0) << o;
    ASSERT_EQ(waitForJobState(job, "completed"), "completed") << app.log();
    for (int press = 0; press < 2; ++press) {
        HttpAnswer answer =
            postForm(app, localhost, "/cancel", {{"id", "1"}, {"job", std::to_string(job)}});
        EXPECT_EQ(answer.status, 409) << answer.body;
        EXPECT_TRUE(answer.complete);
        EXPECT_NE(answer.body.find("Nothing was changed."), std::string::npos) << answer.body;
        EXPECT_EQ(jobState(job), "completed");
    }
    EXPECT_NE(printers().find("embosser"), std::string::npos);
}

}  // namespace
