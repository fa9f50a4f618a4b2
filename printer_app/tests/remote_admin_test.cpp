// The administrator's password from end to end, against a private instance on every address,
// with the machine's own outside address standing in for another computer: the `password`
// sub-command and the "Administrator password" page set it (the page only on the machine
// itself), as a hash only the server's user may read; another computer logs in over HTTPS only
// (headless Chromium through web/pages.mjs, with PAPPL's own certificate) and then administers
// as the machine itself does, over IPP too with the password as HTTP Basic over TLS, until one
// press of Log out ends the session for every browser; a wrong password is refused and changes
// nothing, and after five the address waits longer each time.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

const std::string password = "open-sesame 42";
const std::string settings = "[tactform]\r\npausecommand=27,80,\r\n";

// The <input> tag of a page's field with the given id; empty when there is none.
std::string inputTag(const std::string& page, const std::string& id) {
    const std::size_t at = page.find("id=\"" + id + "\"");
    const std::size_t start = page.rfind("<input", at);
    if (at == std::string::npos || start == std::string::npos) return "";
    return page.substr(start, page.find('>', at) - start);
}

class RemoteAdministration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        if (!other) GTEST_SKIP() << "this machine has no address but loopback to stand in for "
                                    "another computer";
        app.dir().write("embosser.ini", settings);
        ASSERT_TRUE(openToTheApplication(line.path()));
        ASSERT_TRUE(app.addPrinter(
            "embosser", settingsDeviceUri(line.path(), app.dir() / "embosser.ini")))
            << app.log();
    }

    // The administrator's password, beside the state file.
    std::string passwordFile() const { return app.stateFile() + ".password"; }

    // `tactwrap-printer-app password` as the server's user would run it.
    std::vector<std::string> passwordCommandLine() const {
        std::vector<std::string> words;
        if (geteuid() == 0) {
            words = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                     "--"};
        }
        words.insert(words.end(), {"/usr/bin/env", "TMPDIR=" + (app.dir() / "tmp"),
                                   "HOME=" + (app.dir() / "home"),
                                   "XDG_CONFIG_HOME=" + (app.dir() / "home"),
                                   app.dir() / "bin/tactwrap-printer-app", "password"});
        return words;
    }

    // Runs it with input on standard input (PrinterAppServer::command gives none).
    ProcessResult passwordCommand(const std::string& input) const {
        const std::vector<std::string> words = passwordCommandLine();
        // Its standard input and output are kept beside its working folder: the test's own.
        ProcessRequest request = toolRequest(words.front(), {words.begin() + 1, words.end()},
                                             app.dir() / "home");
        request.input = Stream::captured;
        request.stdinText = input;
        request.captureDir = app.dir().path();
        request.captureName = "password";
        return StartedProcess(request).wait();
    }

    // An IPP operation on the printer from another computer, over TLS (ipps) or not, with
    // credentials (user:password) when given.
    std::string ipp(const std::string& scheme, const std::string& credentials,
                    const std::string& operation) const {
        const std::string host = (credentials.empty() ? "" : credentials + "@") + *other;
        return ippRequest(app.printerUri("embosser", host, scheme), "printer-change.test",
                          {{"operation", operation}, {"requester", "admin"}}, app.dir().path());
    }

    std::string printerState() const {
        return lastShown(::printerState(app), "printer-state").value_or("");
    }

    PrinterAppServer app{Listen::everywhere};
    std::optional<std::string> other = otherAddress();
    Pty line;
};

TEST_F(RemoteAdministration, ThePasswordCommandKeepsOnlyAHashThatOnlyTheServersUserReads) {
    struct Refused {
        const char* what;
        std::string input;
    };
    const Refused refused[] = {{"no line at all", ""}, {"an empty line", "\n"}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        ProcessResult o = passwordCommand(r.input);
        EXPECT_EQ(o.exitStatus, 1) << o.out << o.err;
        EXPECT_NE(o.err.find("Nothing was changed."), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(app.dir() / passwordFile()));
    }

    ProcessResult o = passwordCommand(password + "\n");
    ASSERT_EQ(o.exitStatus, 0) << o.out << o.err;
    struct stat file, home;
    ASSERT_EQ(stat((app.dir() / passwordFile()).c_str(), &file), 0);
    ASSERT_EQ(stat((app.dir() / "home").c_str(), &home), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(file.st_uid, home.st_uid) << "owned by the server's user";
    const std::string hash = app.dir().read(passwordFile());
    EXPECT_EQ(hash.rfind("$y$", 0), 0u) << hash;
    EXPECT_EQ(hash.find(password), std::string::npos);

    // The running server has noticed.
    HttpAnswer page = httpRequest(localhost, app.port(), "GET", "/password");
    EXPECT_NE(page.body.find("A password is set"), std::string::npos) << page.body;

    // A line that ends in CR LF, as from a Windows editor, sets the password without the CR.
    ASSERT_EQ(passwordCommand("second one\r\n").exitStatus, 0);
    EXPECT_NE(app.dir().read(passwordFile()), hash);
    EXPECT_EQ(app.log().find(password), std::string::npos);
}

TEST_F(RemoteAdministration, ThePasswordPageSetsItOnThisMachineOnly) {
    {
        SCOPED_TRACE("from another computer");
        HttpAnswer page = httpRequest(*other, app.port(), "GET", "/password");
        EXPECT_EQ(page.status, 403) << page.body;
        EXPECT_EQ(page.body.find("type=\"password\""), std::string::npos) << page.body;
        HttpAnswer set =
            postForm(app, *other, "/password", {{"password", password}, {"repeat", password}});
        EXPECT_EQ(set.status, 403) << set.body;
        EXPECT_FALSE(fs::exists(app.dir() / passwordFile()));
    }
    struct Case {
        const char* what;
        std::string password, repeat;
        const char* badField;  // the field whose error is named beside it
    };
    const Case cases[] = {
        {"an empty password", "", "", "password"},
        {"a password repeated wrongly", password, password + "!", "repeat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HttpAnswer set =
            postForm(app, localhost, "/password", {{"password", c.password}, {"repeat", c.repeat}});
        EXPECT_EQ(set.status, 400) << set.body;
        const std::string field = c.badField;
        const std::string input = inputTag(set.body, field);
        EXPECT_NE(input.find("aria-invalid=\"true\""), std::string::npos) << set.body;
        EXPECT_NE(input.find("aria-describedby=\"" + field + "-error\""), std::string::npos);
        EXPECT_NE(set.body.find("id=\"" + field + "-error\">Error: "), std::string::npos);
        EXPECT_FALSE(fs::exists(app.dir() / passwordFile()));
    }
    HttpAnswer set =
        postForm(app, localhost, "/password", {{"password", password}, {"repeat", password}});
    EXPECT_EQ(set.status, 200) << set.body;
    EXPECT_NE(set.body.find("The administrator password is set"), std::string::npos) << set.body;
    ASSERT_TRUE(fs::exists(app.dir() / passwordFile()));
    EXPECT_EQ(app.dir().read(passwordFile()).rfind("$y$", 0), 0u);
}

TEST_F(RemoteAdministration, OverPlainHttpTheLoginPageTakesNoPassword) {
    ASSERT_EQ(passwordCommand(password + "\n").exitStatus, 0);
    HttpAnswer page = httpRequest(*other, app.port(), "GET", "/login");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body.find("type=\"password\""), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("href=\"" + app.url("https", *other) + "/login\""), std::string::npos)
        << page.body;
    // A password sent anyway is not checked: it has crossed the network in the clear.
    HttpAnswer sent = postForm(app, *other, "/login", {{"password", password}});
    EXPECT_EQ(sent.status, 403) << sent.body;
    EXPECT_EQ(sent.headers.find("Set-Cookie"), std::string::npos) << sent.headers;
    EXPECT_EQ(app.log().find("Administrator logged in"), std::string::npos);
    // The machine itself needs no login.
    page = httpRequest(localhost, app.port(), "GET", "/login");
    EXPECT_EQ(page.body.find("type=\"password\""), std::string::npos) << page.body;
}

TEST_F(RemoteAdministration, OverIppAnotherComputerAdministersWithThePasswordOverTls) {
    const std::string right = "anyone:open-sesame";
    std::string o = ipp("ipps", right, "Pause-Printer");
    EXPECT_NE(ippStatus(o), "successful-ok") << "no password is set yet\n" << o;
    EXPECT_EQ(printerState(), "idle");

    ASSERT_EQ(passwordCommand("open-sesame\n").exitStatus, 0);
    o = ipp("ipps", "", "Pause-Printer");
    EXPECT_NE(ippStatus(o), "successful-ok") << o;
    EXPECT_EQ(printerState(), "idle");
    o = ipp("ipps", right, "Pause-Printer");
    EXPECT_EQ(ippStatus(o), "successful-ok") << o << app.log();
    EXPECT_EQ(printerState(), "stopped");

    // A wrong password changes nothing, however often the client sends it again.
    o = ipp("ipps", "admin:open-sesam", "Resume-Printer");
    EXPECT_NE(ippStatus(o), "successful-ok") << o;
    EXPECT_EQ(printerState(), "stopped");
    EXPECT_GT(occurrences(app.log(), "Wrong administrator password from " + *other), 0u);
    EXPECT_EQ(app.log().find("open-sesam"), std::string::npos);
}

TEST_F(RemoteAdministration, ALoginInTheBrowserChangesThePauseCommandAndAWrongOneNothing) {
    ASSERT_EQ(passwordCommand(password + "\n").exitStatus, 0);
    ProcessResult o = browse(app, {"login", app.url("https", *other), app.url("http", *other),
                                   app.url("http", localhost), password});
    EXPECT_EQ(o.exitStatus, 0) << o.out << app.log();
    const std::string saved = app.dir() / "spool/printer-1-settings.ini";
    ASSERT_TRUE(fs::exists(saved)) << o.out;
    EXPECT_NE(app.dir().read("spool/printer-1-settings.ini").find("pausecommand=27,81"),
              std::string::npos);
    EXPECT_EQ(app.log().find(password), std::string::npos);
    // Nor did the embosser's line see a change after logging out: the copies of the next job
    // pause with the command saved while logged in.
    app.dir().write("letter.txt", "Dear reader,\n\nThe cat sat on 12 mats.\n");
    const int job = sendJob(app, "letter.txt", "text/plain", 2, "embosser", "alice");
    ASSERT_GT(job, 0);
    const std::string received = receivedUntilDone(
        line, app, [&] { return !finished(jobState(app, job, "embosser").first); });
    const std::string savedPause = "\x1bQ";  // 27,81
    EXPECT_EQ(occurrences(received, savedPause), 1u);
    Reception reception = receive(received, savedPause);
    EXPECT_EQ(reception.problems, 0) << reception.report;
}

TEST_F(RemoteAdministration, ANewPasswordEndsTheSessionsOfTheFormerOne) {
    ASSERT_EQ(passwordCommand(password + "\n").exitStatus, 0);
    std::string command;
    for (const std::string& word : passwordCommandLine()) {
        command += (command.empty() ? "[\"" : ", \"") + word + "\"";
    }
    ProcessResult o = browse(app, {"password-ends-sessions", app.url("https", *other), password,
                                   command + "]"});
    EXPECT_EQ(o.exitStatus, 0) << o.out << app.log();
    EXPECT_FALSE(fs::exists(app.dir() / "spool/printer-1-settings.ini"));
}

TEST_F(RemoteAdministration, AfterFiveWrongPasswordsTheAddressWaitsLongerEachTime) {
    ASSERT_EQ(passwordCommand(password + "\n").exitStatus, 0);
    ProcessResult o = browse(app, {"throttle", app.url("https", *other), password});
    EXPECT_EQ(o.exitStatus, 0) << o.out << app.log();
    // Eight wrong passwords were checked; every try during a wait was refused unchecked.
    EXPECT_EQ(occurrences(app.log(), "Wrong administrator password from " + *other), 8u)
        << o.out;
    EXPECT_GT(occurrences(app.log(), "Administrator password not checked"), 0u);
    EXPECT_EQ(occurrences(app.log(), "Administrator logged in from " + *other), 1u);
}

}  // namespace
