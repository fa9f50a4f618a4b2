// Names and texts a client sends stay names and texts: the application writes its state file
// itself, every value escaped, so that a name with line ends in it, or a very long one, never
// becomes configuration at the next start; after a restart the state holds the printers and the
// waiting jobs it held, under their own names, and nothing a client wrote besides.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device/embosser_device.h"
#include "state/state_file.h"
#include "support/ipp_answer.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/tool_process.h"
#include "support/web_client.h"

namespace {


// A job name that closes the printer's section of the state file and opens one of its own.
const std::string injected =
    "A\n</Printer>\n<Printer name=evil id=99 driver=varnok_d2 uri=tactwrap:/dev/null did=x>\nX";

class ClientValues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        ASSERT_TRUE(openToTheApplication(line.path()));
        ASSERT_TRUE(app.addPrinter("embosser", embosserDeviceUri(line.path()))) << app.log();
        app.dir().write("letter.txt", "Dear reader.\n");
    }

    std::string ipp(const std::string& test, const IppValues& values) const {
        return ippRequest(app.printerUri("embosser"), test, values, app.dir().path());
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

TEST_F(ClientValues, NamesStayNamesThroughARestart) {
    struct Case {
        const char* what;
        std::string jobName, documentName, user;
    };
    const Case cases[] = {
        {"a job name with a printer of its own in it", injected, "letter.txt", "alice"},
        {"a job name of 2 KB", std::string(2048, 'n'), "letter.txt", "alice"},
        {"a document name with a line end", "letter", injected, "alice"},
        {"a user name with control characters", "letter", "letter.txt", "ali\x1b[2J\rce\tx"},
        {"a user name with a line end", "letter", "letter.txt", injected},
    };
    // Each waits, held by its sender, so that it is in the state at the restart.
    std::vector<std::string> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string o = ipp("held-named-job.test", {{"filename", app.dir() / "letter.txt"},
                                                    {"jobname", c.jobName},
                                                    {"docname", c.documentName},
                                                    {"requester", c.user}});
        ASSERT_EQ(ippStatus(o), "successful-ok") << o;
        ASSERT_TRUE(lastShown(o, "job-id")) << o;
        ids.push_back(*lastShown(o, "job-id"));
    }
    // The web pages check their own fields: a new embosser's name, a setting.
    std::optional<std::string> session =
        hiddenField(httpRequest(localhost, app.port(), "GET", "/add").body, "session");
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
        {"/add",
         {{"session", *session}, {"name", "evil"}, {"device", line.path() + "?config=/etc/passwd"}},
         "device as an absolute path, such as /dev/ttyUSB0."},
        {"/settings",
         {{"session", *session}, {"id", "1"}, {"pausecommand", "27,80\n[evil]"}},
         "The settings were not saved"},
    };
    for (const Form& f : forms) {
        HttpAnswer form = httpRequest(localhost, app.port(), "POST", f.path, {}, formBody(f.fields));
        EXPECT_EQ(form.status, 400) << form.body;
        // Refused for the value itself, not for a form the server does not know.
        EXPECT_NE(form.body.find(f.refusal), std::string::npos) << f.path << "\n" << form.body;
    }

    ASSERT_TRUE(app.restart()) << app.problem();
    // Every line is one of the state's own, whatever the names hold.
    const std::string state = app.dir().read(app.stateFile());
    std::istringstream lines(state);
    for (std::string saved; std::getline(lines, saved);) {
        const std::string kind = saved.substr(0, saved.find(' '));
        EXPECT_TRUE(kind == "tactwrap-printer-app" || kind == "system" || kind == "printer" ||
                    kind == "job" || kind == "end")
            << saved;
    }
    EXPECT_EQ(app.command({"printers"}).out, "embosser\n");
    // Every job waits still, under its printer, with the names it was sent with.
    std::string why;
    std::optional<SavedState> saved = parseState(state, &why);
    ASSERT_TRUE(saved) << why << "\n" << state;
    ASSERT_EQ(saved->printers.size(), 1u);
    ASSERT_EQ(saved->jobs.size(), ids.size()) << state;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(std::to_string(saved->jobs[i].id), ids[i]);
        EXPECT_EQ(saved->jobs[i].printer, saved->printers[0].id);
        // A name longer than IPP allows may be cut short by PAPPL, never changed.
        const std::string& name = saved->jobs[i].name;
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(cases[i].jobName.substr(0, name.size()), name);
        EXPECT_EQ(saved->jobs[i].user, cases[i].user);
        EXPECT_TRUE(saved->jobs[i].heldByUser);
        std::string o = ipp("job-state.test", {{"job", ids[i]}});
        EXPECT_EQ(lastShown(o, "job-state"), "pending-held") << o;
    }
}

}  // namespace
