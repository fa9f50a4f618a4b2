// Names and texts a client sends stay names and texts: what PAPPL would write into its state
// file with a line end in it, or too long for a line there, is refused when it is sent, and
// after a restart the state holds the printers and jobs it held, and nothing a client wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ipp_answer.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/tool_process.h"
#include "support/web_client.h"

namespace {

const std::string ippTests = IPP_TESTS_DIR;
const std::string stateFile = "home/tactwrap-printer-app.state";

// A job name that closes the printer's section of the state file and opens one of its own.
const std::string injected =
    "A\n</Printer>\n<Printer name=evil id=99 driver=varnok_d2 uri=tactwrap:/dev/null did=x>\nX";

bool refusedNaming(const std::string& output, const std::string& attribute) {
    const std::string status = ippStatus(output);
    return (status == "client-error-bad-request" ||
            status == "client-error-attributes-or-values-not-supported") &&
           lastShown(output, "status-message").value_or("").find(attribute) != std::string::npos;
}

class ClientValues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        // The application runs as an ordinary user.
        ASSERT_EQ(chmod(line.path().c_str(), 0666), 0);
        ASSERT_TRUE(app.addPrinter("embosser", "tactwrap:" + line.path())) << app.log();
        app.dir().write("letter.txt", "Dear reader.\n");
    }

    std::string ipp(const std::string& test,
                    const std::vector<std::pair<std::string, std::string>>& values) const {
        std::vector<std::string> arguments = {"-tv"};
        for (const auto& [name, value] : values) {
            arguments.insert(arguments.end(), {"-d", name + "=" + value});
        }
        arguments.insert(arguments.end(), {app.printerUri("embosser"), ippTests + "/" + test});
        ProcessResult o = ipptool(arguments, app.dir().path());
        return o.out + o.err;
    }

    std::string send(const std::string& jobName, const std::string& documentName,
                     const std::string& user) const {
        return ipp("named-job.test", {{"filename", app.dir() / "letter.txt"},
                                      {"jobname", jobName},
                                      {"docname", documentName},
                                      {"requester", user}});
    }

    PrinterAppServer app;
    Pty line;
};

TEST_F(ClientValues, UnsafeNamesAreRefusedWhenSentAndNeverReachTheStateFile) {
    // A job that must still be there, under its printer, after the restart.
    std::string kept = send("kept", "kept.txt", "alice");
    ASSERT_EQ(ippStatus(kept), "successful-ok") << kept;

    struct Case {
        const char* what;
        std::string jobName, documentName, user;
        const char* attribute;  // named in the refusal
    };
    const Case cases[] = {
        {"a job name with a printer section in it", injected, "letter.txt", "alice", "job-name"},
        {"a job name of 2 KB", std::string(2048, 'n'), "letter.txt", "alice", "job-name"},
        {"a job name one octet too long", std::string(256, 'n'), "letter.txt", "alice",
         "job-name"},
        {"a document name with a line end", "letter", injected, "alice", "document-name"},
        {"a user name with control characters", "letter", "letter.txt", "ali\x1b[2J\rce\tx",
         "requesting-user-name"},
        {"a user name with a line end", "letter", "letter.txt", injected,
         "requesting-user-name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string o = send(c.jobName, c.documentName, c.user);
        EXPECT_TRUE(refusedNaming(o, c.attribute)) << o;
        EXPECT_FALSE(lastShown(o, "job-id")) << o;
    }
    // IPP's longest name is still a name.
    std::string longest = send(std::string(255, 'n'), "letter.txt", "alice");
    EXPECT_EQ(ippStatus(longest), "successful-ok") << longest;

    // An administrator's texts go there too.
    std::string located = ipp("set-printer-location.test", {{"location", injected}});
    EXPECT_TRUE(refusedNaming(located, "printer-location")) << located;
    // And the web pages' forms: a new embosser's name, a setting.
    std::optional<std::string> session =
        hiddenField(httpRequest("127.0.0.1", app.port(), "GET", "/add").body, "session");
    ASSERT_TRUE(session);
    struct Form {
        std::string path;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string refusal;  // what the page says of the value
    };
    const std::vector<Form> forms = {
        {"/add",
         {{"session", *session}, {"name", injected}, {"device", line.path()}},
         "The name must not hold control characters."},
        {"/add",
         {{"session", *session}, {"name", "evil"}, {"device", line.path() + injected}},
         "The device must not hold control characters."},
        {"/settings",
         {{"session", *session}, {"id", "1"}, {"pausecommand", "27,80\n[evil]"}},
         "The settings were not saved"},
    };
    for (const Form& f : forms) {
        HttpAnswer form = httpRequest("127.0.0.1", app.port(), "POST", f.path, {}, formBody(f.fields));
        EXPECT_EQ(form.status, 400) << form.body;
        // Refused for the value itself, not for a form the server does not know.
        EXPECT_NE(form.body.find(f.refusal), std::string::npos) << f.path << "\n" << form.body;
    }
    EXPECT_EQ(app.command({"printers"}).out, "embosser\n");

    // The jobs sent end (the line takes them) before the server is stopped, as a stop waits
    // for the jobs under way.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::string received;
    while (app.command({"jobs", "-d", "embosser"}).out.find("processing") != std::string::npos ||
           app.command({"jobs", "-d", "embosser"}).out.find("pending") != std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << app.log();
        line.takeWaiting(received);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    ASSERT_TRUE(app.restart()) << app.problem();
    const std::string state = app.dir().read(stateFile);
    EXPECT_EQ(state.find("evil"), std::string::npos) << state;
    EXPECT_EQ(state.find("</Printer>\n<Printer"), std::string::npos) << state;
    EXPECT_EQ(app.command({"printers"}).out, "embosser\n");
    EXPECT_EQ(app.log().find(" definition on line"), std::string::npos) << app.log();
    // The jobs are still there, under their own printer.
    std::string jobs = app.command({"jobs", "-d", "embosser"}).out;
    EXPECT_NE(jobs.find("kept"), std::string::npos) << jobs << state;
    EXPECT_NE(jobs.find(std::string(255, 'n')), std::string::npos) << jobs << state;
}

}  // namespace
