// Documents made to break the server, sent over IPP as a stranger would, one after the other to
// one running server: each job ends, completed or aborted with a message that names what was
// wrong, the server answers all the while, and the next text job prints exactly. The server's
// resident memory before and after each is recorded (as the test's properties) for the
// benchmark's figures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "programs.h"
#include "support/hand_made_pdf.h"
#include "support/hostile_documents.h"
#include "support/ipp_answer.h"
#include "support/job_watch.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/text_pictures.h"
#include "support/web_client.h"

namespace {

const std::string letter = "A letter after the strangers.\n";

// The server's resident memory in KiB, as the kernel counts it.
long residentKiB(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Asks the server for its embossers' page, again and again, while it lives; counts the times it
// did not answer.
class Prodder {
public:
    explicit Prodder(int port)
        : thread_([this, port] {
              while (!stop_) {
                  if (httpRequest(localhost, port, "GET", "/").status != 200) ++unanswered_;
                  ++asked_;
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          }) {}
    ~Prodder() {
        stop_ = true;
        thread_.join();
    }
    int unanswered() const { return unanswered_; }
    int asked() const { return asked_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> unanswered_{0}, asked_{0};
    std::thread thread_;
};

// 4,096 bytes of every control character in turn, as a name.
std::string controlCharacters() {
    std::string name;
    while (name.size() < 4096) {
        for (char c = 1; c < 32 && name.size() < 4096; ++c) name += c;
        if (name.size() < 4096) name += '\x7f';
    }
    return name;
}

class HostileDocuments : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        app.dir().write("embosser.ini", "[tactform]\r\npausecommand=27,80,\r\n");
        app.dir().write("tactform.ini", "[tactform]\r\npausecommand=27,80,\r\n");
        app.dir().write("letter.txt", letter);
        ASSERT_TRUE(openToTheApplication(line.path()));
        ASSERT_TRUE(
            app.addPrinter("embosser", settingsDeviceUri(line.path(), app.dir() / "embosser.ini")))
            << app.log();
    }

    std::string ipp(const std::string& test, const IppValues& values) const {
        return ippRequest(app.printerUri("embosser"), test, values, app.dir().path());
    }

    std::pair<std::string, std::string> stateOf(int job) const {
        return jobState(app, job, "embosser");
    }

    // Waits for the job's end and takes what reached the line meanwhile.
    std::string printedBy(int job) {
        return receivedUntilDone(line, app, [&] { return !finished(stateOf(job).first); });
    }

    // What tactwrap makes of a text with the printer's settings, one copy.
    std::string translated(const std::string& text) {
        app.dir().write("expected.txt", text);
        ProcessResult o = run(tactwrapProgram, {"expected.txt", "/FILE:expected.tfm"},
                              app.dir().path());
        EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
        return app.dir().read("expected.tfm");
    }

    // Sends a document as user, named name; the job's id, 0 when it was not taken.
    int send(const std::string& format, const std::string& name, const std::string& user) {
        if (name.empty()) return sendJob(app, "document", format, 1, "embosser", user);
        const std::string o = ipp("named-job.test", {{"filename", app.dir() / "document"},
                                                     {"jobname", name},
                                                     {"docname", "document"},
                                                     {"requester", user}});
        const std::optional<std::string> id = lastShown(o, "job-id");
        return id ? std::stoi(*id) : 0;
    }

    // The next text job prints exactly.
    void expectATextJobPrints() {
        const int job = sendJob(app, "letter.txt", "text/plain", 1, "embosser", "alice");
        ASSERT_GT(job, 0) << app.log();
        const std::string received = printedBy(job);
        EXPECT_TRUE(received == translated(letter)) << received.size() << " bytes\n" << app.log();
        EXPECT_EQ(stateOf(job).first, "completed");
    }

    PrinterAppServer app;
    Pty line;
};

TEST_F(HostileDocuments, EachEndsSayingWhyTheServerAnswersAndTheNextTextPrintsAndNamesSurviveARestart) {
    ASSERT_EQ(renderPictures(app.dir(), textPages({{"HELLO"}}), "page.urf", pictureFormats[3].device), "");
    std::string urf = app.dir().read("page.urf");
    urf.replace(8, 4, bigEndian32(0xffffffff));  // the page count after "UNIRAST\0"
    const std::string cutFont = [] {
        std::ifstream font("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(font), {});
        return bytes.substr(0, bytes.size() / 3);
    }();
    struct Case {
        const char* what;
        std::string document;
        const char* format;
        const char* state;    // how the job ends
        std::string message;  // words its message holds
        std::string name = "", user = "alice";
    };
    const std::string controls = controlCharacters();
    const Case cases[] = {
        {"a PDF whose embedded font is cut short", glyphNumberedPdf(" /FontFile2 8 0 R", cutFont),
         "application/pdf", "aborted", "no usable embedded font"},
        {"a PDF whose ToUnicode CMap is malformed", malformedToUnicodePdf(), "application/pdf",
         "completed", ""},
        {"a PDF of 10,000 nested arrays", helloPdf(" /Nested " + nestedArrays(10000)),
         "application/pdf", "completed", ""},
        {"a PDF whose stream's length is a lie", helloPdf("", 100000), "application/pdf",
         "completed", ""},
        {"a PDF of 30,000 pages", scannedPdf(30000, 8, 8, std::string(64, '\xff')),
         "application/pdf", "aborted", "at most 1000"},
        {"a PNG whose data inflates past the memory limit", whitePng(20000, 4000, 6, 16),
         "image/png", "aborted", "too large"},
        {"a JPEG that declares 65,535 × 65,535 pixels", jpegDeclaring(65535, 65535), "image/jpeg",
         "aborted", "too large"},
        {"a PWG raster of 2^31 bytes a line", pwgRaster(64, 64, 0x80000000u), "image/pwg-raster",
         "aborted", "page header"},
        {"an Apple raster of 2^32 - 1 pages that has one", urf, "image/urf", "completed", ""},
        {"a job name and an owner of 4,096 bytes of control characters", letter, "text/plain",
         "completed", "", controls, controls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long before = residentKiB(app.pid());
        std::pair<std::string, std::string> ended;
        {
            Prodder prodder(app.port());
            app.dir().write("document", c.document);
            const int job = send(c.format, c.name, c.user);
            ASSERT_GT(job, 0) << app.log();
            const std::string received = printedBy(job);
            ended = stateOf(job);
            const auto& [state, message] = ended;
            EXPECT_EQ(state, c.state) << message;
            // A job that has not ended would hold up the rows after it.
            if (!finished(state)) ipp("cancel-job.test", {{"job", std::to_string(job)}});
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            EXPECT_NE(message, "Job aborted.");
            EXPECT_EQ(received.empty(), state != "completed") << received.size() << " bytes";
            expectATextJobPrints();
            EXPECT_EQ(prodder.unanswered(), 0) << "of " << prodder.asked();
        }
        RecordProperty(std::string(c.what) + ": KiB before, after",
                       std::to_string(before) + ", " + std::to_string(residentKiB(app.pid())));
        RecordProperty(std::string(c.what) + ": ended", ended.first + ": " + ended.second);
    }

    // The same names on a job that waits, held by its sender, through a restart, and the copies
    // it was sent with: it prints as the same job sent afresh does.
    app.dir().write("document", letter);
    const int afresh = sendJob(app, "document", "text/plain", 2, "embosser", "alice");
    ASSERT_GT(afresh, 0) << app.log();
    const std::string twice = printedBy(afresh);
    const std::string sent = ipp("held-copies-job.test", {{"filename", app.dir() / "document"},
                                                          {"jobname", controls},
                                                          {"requester", controls},
                                                          {"copies", "2"}});
    const std::optional<std::string> id = lastShown(sent, "job-id");
    ASSERT_TRUE(id) << sent;
    const std::string held = ipp("job-names.test", {{"job", *id}});
    const std::optional<std::string> jobName = shown(held, "job-name");
    const std::optional<std::string> owner = shown(held, "job-originating-user-name");
    ASSERT_TRUE(jobName && !jobName->empty()) << held;
    ASSERT_TRUE(owner && !owner->empty()) << held;

    ASSERT_TRUE(app.restart()) << app.problem();
    const std::string restored = ipp("job-names.test", {{"job", *id}});
    EXPECT_EQ(shown(restored, "job-name"), jobName) << restored;
    EXPECT_EQ(shown(restored, "job-originating-user-name"), owner) << restored;
    EXPECT_EQ(shown(restored, "job-state"), "pending-held") << restored;
    const std::string released = ipp("job-change-as.test", {{"operation", "Release-Job"},
                                                            {"job", *id},
                                                            {"requester", controls}});
    EXPECT_EQ(ippStatus(released), "successful-ok") << released;
    const std::string received = printedBy(std::stoi(*id));
    EXPECT_TRUE(received == twice) << received.size() << " bytes, not " << twice.size();
    EXPECT_EQ(stateOf(std::stoi(*id)).first, "completed");
}

}  // namespace
