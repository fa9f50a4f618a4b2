// An embosser's Braille: a table chosen in the browser by its name and a page format, checked
// against what liblouis's own lou_translate makes of the text; the sides of the paper chosen in
// the browser; two printers of one embosser in two grades; and the table a new embosser starts
// with on a server in another language.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device/embosser_device.h"
#include "reception.h"
#include "support/app_clients.h"
#include "support/job_watch.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/tool_process.h"
#include "support/web_client.h"

namespace fs = std::filesystem;

namespace {

// A cell as its six dots; cells of any other kind of character are none.
std::optional<unsigned> dotsOfUnicodeBraille(const std::string& text, std::size_t at) {
    if (at + 2 >= text.size() || static_cast<unsigned char>(text[at]) != 0xe2) return std::nullopt;
    const unsigned second = static_cast<unsigned char>(text[at + 1]);
    const unsigned third = static_cast<unsigned char>(text[at + 2]);
    if (second < 0xa0 || second > 0xa3) return std::nullopt;
    // The embosser's cells have six dots: dots 7 and 8 of an eight-dot table do not count.
    return (((second - 0xa0) << 6) | (third & 0x3f)) & 0x3f;
}

// The words of Unicode Braille, each as its cells' dots: blank cells and line ends separate them,
// so that where a line was broken does not count.
std::vector<std::vector<unsigned>> brailleWords(const std::string& text) {
    std::vector<std::vector<unsigned>> words(1);
    for (std::size_t i = 0; i < text.size();) {
        std::optional<unsigned> dots = dotsOfUnicodeBraille(text, i);
        if (dots && *dots != 0) {
            words.back().push_back(*dots);
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
        i += dots ? 3 : 1;
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

// What lou_translate (liblouis-bin) makes of a file with a table, in Unicode Braille.
std::string louTranslate(const std::string& table, const std::string& file) {
    ProcessResult o = run("/bin/sh", {"-c", "exec lou_translate --forward unicode.dis," + table +
                                                    " < '" + file + "'"},
                              fs::path(file).parent_path().string());
    EXPECT_EQ(o.exitStatus, 0) << o.err;
    return o.out;
}

// One job's first copy as the virtual embosser shows it: pages of lines of Unicode Braille.
using Pages = std::vector<std::vector<std::string>>;

std::vector<Pages> jobsOf(const std::string& braille) {
    std::vector<Pages> jobs;
    std::istringstream lines(braille);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Job ", 0) == 0) {
            jobs.emplace_back();
        } else if (line.rfind("--- page ", 0) == 0) {
            if (!jobs.empty()) jobs.back().emplace_back();
        } else if (!jobs.empty() && !jobs.back().empty()) {
            jobs.back().back().push_back(line);
        }
    }
    return jobs;
}

std::string joined(const Pages& pages) {
    std::string text;
    for (const auto& page : pages) {
        for (const std::string& line : page) text += line + "\n";
    }
    return text;
}

class BrailleSettings : public ::testing::Test {
protected:
    explicit BrailleSettings(Environment environment = {})
        : app(Listen::localhost, std::move(environment)) {}

    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        ASSERT_TRUE(openToTheApplication(line.path()));
    }

    void TearDown() override { app.command({"cancel", "-a"}); }

    // The Braille of the jobs that reach the line until every one sent has ended.
    std::vector<Pages> printed(const std::vector<std::pair<int, std::string>>& jobs) {
        const std::string received = receivedUntilCompleted(line, app, jobs);
        const Reception reception = receive(received, "");
        EXPECT_EQ(reception.problems, 0) << reception.report;
        report = reception.report + reception.braille;
        return jobsOf(reception.braille);
    }

    PrinterAppServer app;
    Pty line;
    std::string report;  // what the virtual embosser made of the last jobs printed
};

TEST_F(BrailleSettings, AGermanTableChosenInTheBrowserEmbossesAsLiblouisTranslates) {
    ASSERT_TRUE(app.addPrinter("embosser", embosserDeviceUri(line.path()))) << app.log();
    ProcessResult o = browse(app, {"braille", app.url("http", localhost)});
    ASSERT_EQ(o.exitStatus, 0) << o.out << app.log();

    // Umlauts and ß, lines that wrap, and one line longer than a page is wide.
    std::string text;
    for (int i = 1; i <= 8; ++i) {
        text += "Größe und Übung " + std::to_string(i) + ": Die Straße führt über die Brücke.\n"
                "Äpfel, Öl und süße Grüße aus Köln.\n";
    }
    std::string longLine;
    for (int i = 0; i < 12; ++i) longLine += "Der Fluß fließt weiß und heiß durch das Tal. ";
    text += longLine + "\n";
    app.dir().write("brief.txt", text);
    const int job = sendJob(app, app.dir() / "brief.txt", "text/plain", 1, "embosser", "alice");
    ASSERT_GT(job, 0);
    const std::vector<Pages> jobs = printed({{job, "embosser"}});
    ASSERT_EQ(jobs.size(), 1u) << report;

    std::size_t lines = 0;
    for (const auto& page : jobs[0]) {
        EXPECT_LE(page.size(), 20u) << joined(jobs[0]);
        for (const std::string& cells : page) {
            EXPECT_LE(cells.size() / 3, 32u) << cells;
            ++lines;
        }
    }
    EXPECT_GT(jobs[0].size(), 1u) << "the text fills more than one page of 20 lines";
    const auto expected = brailleWords(louTranslate("de-g0.utb", app.dir() / "brief.txt"));
    const auto embossed = brailleWords(joined(jobs[0]));
    EXPECT_GT(expected.size(), 100u);
    EXPECT_TRUE(embossed == expected) << embossed.size() << " words embossed, lou_translate made "
                                      << expected.size() << "\n" << joined(jobs[0]);
    EXPECT_GT(lines, 20u);
}

TEST_F(BrailleSettings, TwoPrintersOfOneEmbosserPrintInTurnEachInItsGrade) {
    ASSERT_TRUE(app.addPrinter("uncontracted", embosserDeviceUri(line.path()))) << app.log();
    ASSERT_TRUE(app.addPrinter("contracted", embosserDeviceUri(line.path()))) << app.log();
    HttpAnswer saved = postForm(app, localhost, "/settings", {{"id", "1"}, {"brailletable", "en-us-g1.ctb"}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    HttpAnswer shown = httpRequest(localhost, app.port(), "GET", "/printer?id=1");
    ASSERT_NE(shown.body.find("English, U.S., uncontracted"), std::string::npos) << shown.body;

    const std::string text = "The knowledge of the children was great, and the house was theirs.\n";
    app.dir().write("letter.txt", text);
    const int first = sendJob(app, app.dir() / "letter.txt", "text/plain", 1, "uncontracted", "alice");
    const int second = sendJob(app, app.dir() / "letter.txt", "text/plain", 1, "contracted", "bob");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const std::vector<Pages> jobs = printed({{first, "uncontracted"}, {second, "contracted"}});
    ASSERT_EQ(jobs.size(), 2u) << report << app.log();
    const auto uncontracted = brailleWords(louTranslate("en-us-g1.ctb", app.dir() / "letter.txt"));
    const auto contracted = brailleWords(louTranslate("en-us-g2.ctb", app.dir() / "letter.txt"));
    ASSERT_NE(uncontracted, contracted);
    EXPECT_TRUE(brailleWords(joined(jobs[0])) == uncontracted) << joined(jobs[0]);
    EXPECT_TRUE(brailleWords(joined(jobs[1])) == contracted) << joined(jobs[1]);
}

// The second printer's job starts while the first's port sender has the line to itself: it
// waits its turn, and its printer shows no device problem meanwhile.
TEST_F(BrailleSettings, ASecondPrinterOfABusyLineWaitsItsTurnWithoutADeviceProblem) {
    ASSERT_TRUE(app.addPrinter("uncontracted", embosserDeviceUri(line.path()))) << app.log();
    ASSERT_TRUE(app.addPrinter("contracted", embosserDeviceUri(line.path()))) << app.log();
    app.dir().write("long.txt", longText(3000));
    app.dir().write("note.txt", "A note.\n");
    // Nobody reads the line past its first bytes: the first job's sender keeps it.
    const int first = sendJob(app, app.dir() / "long.txt", "text/plain", 1, "uncontracted", "alice");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(line.waitForBytes()) << app.log();
    const int second = sendJob(app, app.dir() / "note.txt", "text/plain", 1, "contracted", "bob");
    ASSERT_GT(second, 0);
    // Started: PAPPL opens a job's device as it starts it, while the first job's sender has the line.
    ASSERT_TRUE(waitUntil([&] { return jobState(app, second, "contracted").first == "processing"; },
                          std::chrono::seconds(60)))
        << app.log();
    const std::vector<Pages> jobs = printed({{first, "uncontracted"}, {second, "contracted"}});
    EXPECT_EQ(jobs.size(), 2u) << report;
    EXPECT_EQ(app.log().find("Unable to open device"), std::string::npos) << app.log();
}

// Both sides, chosen in the browser by the field's label, are the default of a job that names
// no sides: its three pages are embossed on two whole sheets, the last page's back left empty.
TEST_F(BrailleSettings, BothSidesChosenInTheBrowserEmbossAJobOnWholeSheets) {
    ASSERT_TRUE(app.addPrinter("embosser", embosserDeviceUri(line.path()))) << app.log();
    ProcessResult o = browse(app, {"sides", app.url("http", localhost)});
    ASSERT_EQ(o.exitStatus, 0) << o.out << app.log();

    app.dir().write("three-pages.txt", threePagesOfText());
    const int job = sendJob(app, app.dir() / "three-pages.txt", "text/plain", 1, "embosser", "alice");
    ASSERT_GT(job, 0);
    const std::vector<Pages> jobs = printed({{job, "embosser"}});
    ASSERT_EQ(jobs.size(), 1u) << report;
    EXPECT_NE(report.find("; both sides of the paper (ds)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("copy 1: 4 pages on 2 sheets, "), std::string::npos) << report;
}

class BrailleOfAGermanServer : public BrailleSettings {
protected:
    BrailleOfAGermanServer() : BrailleSettings({{"LANG", "de_DE.UTF-8"}}) {}
};

TEST_F(BrailleOfAGermanServer, ANewEmbosserTakesTheServersLanguage) {
    ASSERT_TRUE(app.addPrinter("embosser", embosserDeviceUri(line.path()))) << app.log();
    HttpAnswer shown = httpRequest(localhost, app.port(), "GET", "/printer?id=1");
    ASSERT_NE(shown.body.find("This server&#39;s default: German, contracted"), std::string::npos)
        << shown.body;
    const std::string text = "Die Kinder gehen mit ihrer Mutter nach Hause.\n";
    app.dir().write("brief.txt", text);
    const int job = sendJob(app, app.dir() / "brief.txt", "text/plain", 1, "embosser", "alice");
    ASSERT_GT(job, 0);
    const std::vector<Pages> jobs = printed({{job, "embosser"}});
    ASSERT_EQ(jobs.size(), 1u) << report;
    EXPECT_TRUE(brailleWords(joined(jobs[0])) ==
                brailleWords(louTranslate("de-g2.ctb", app.dir() / "brief.txt")))
        << joined(jobs[0]);
}

}  // namespace
