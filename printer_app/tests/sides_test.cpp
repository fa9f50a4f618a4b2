// Both sides of the paper over IPP: what the printer offers, a job's sides reaching the
// translator (and the virtual embosser: each two-sided copy ends on a whole sheet), the Sides
// setting as the default of jobs that name none, a sides-default an administrator sets over IPP
// becoming that setting, both through a restart, and a setting unreadable at the start.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "device/embosser_device.h"
#include "reception.h"
#include "state/state_file.h"
#include "support/app_clients.h"
#include "support/hand_made_pdf.h"
#include "support/ipp_answer.h"
#include "support/job_watch.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/web_client.h"

namespace fs = std::filesystem;

namespace {

const std::string oneSided = "one-sided", bothSides = "two-sided-long-edge";

// How the settings page shows the Sides setting both sides.
const std::string bothSidesSelected =
    "<option value=\"two-sided-long-edge\" selected>Both sides of the paper</option>";

// One job as the virtual embosser reports it.
struct Embossed {
    std::string sides;                             // as its header names them: "ds", "recto"
    std::vector<std::pair<int, int>> copies;       // each copy's pages and sheets
    std::vector<std::vector<std::string>> pages;   // the first copy's, as lines of Braille
};

std::vector<Embossed> embossedJobs(const Reception& reception) {
    std::vector<Embossed> jobs;
    const std::regex header(R"(; (?:one side|both sides) of the paper \((\w+)\)$)");
    const std::regex copy(R"(copy \d+: (\d+) pages? on (\d+) sheets?)");
    std::istringstream report(reception.report);
    for (std::string line; std::getline(report, line);) {
        std::smatch found;
        if (line.rfind("Job ", 0) == 0) {
            jobs.emplace_back();
        } else if (jobs.empty()) {
            continue;
        } else if (std::regex_search(line, found, header)) {
            jobs.back().sides = found[1];
        } else if (std::regex_search(line, found, copy)) {
            jobs.back().copies.emplace_back(std::stoi(found[1]), std::stoi(found[2]));
        }
    }
    // "Job 2, copy 1:", then "--- page 1 ---" and its lines, page by page.
    std::istringstream braille(reception.braille);
    std::size_t job = 0;
    for (std::string line; std::getline(braille, line);) {
        if (line.rfind("Job ", 0) == 0) {
            job = std::stoul(line.substr(4));
        } else if (job == 0 || job > jobs.size()) {
            continue;
        } else if (line.rfind("--- page ", 0) == 0) {
            jobs[job - 1].pages.emplace_back();
        } else if (!jobs[job - 1].pages.empty()) {
            jobs[job - 1].pages.back().push_back(line);
        }
    }
    return jobs;
}

// Whether each page holds any Braille.
std::vector<bool> pagesWithBraille(const Embossed& job) {
    std::vector<bool> withBraille;
    for (const auto& page : job.pages) {
        bool any = false;
        for (const std::string& line : page) any = any || !line.empty();
        withBraille.push_back(any);
    }
    return withBraille;
}

// What a job should come out as: its sides, each copy's pages and sheets, and how many pages
// of the first copy hold Braille, the rest (at its end) empty.
struct Expected {
    std::string sides;
    std::vector<std::pair<int, int>> copies;
    int pagesOfBraille;
};

void expectEmbossed(const Embossed& job, const Expected& expected) {
    EXPECT_EQ(job.sides, expected.sides);
    EXPECT_EQ(job.copies, expected.copies);
    std::vector<bool> withBraille(job.pages.size(), false);
    for (int k = 0; k < expected.pagesOfBraille && k < static_cast<int>(job.pages.size()); ++k) {
        withBraille[k] = true;
    }
    EXPECT_EQ(pagesWithBraille(job), withBraille);
}

class TwoSidedPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        ASSERT_TRUE(openToTheApplication(line.path()));
        ASSERT_TRUE(app.addPrinter("embosser", embosserDeviceUri(line.path()))) << app.log();
        app.dir().write("three-pages.txt", threePagesOfText());
        app.dir().write("letter.txt", "Dear reader,\nThe cat sat on 12 mats.\n");
    }

    void TearDown() override { app.command({"cancel", "-a"}); }

    // The jobs as they reach the line, nothing out of place.
    std::vector<Embossed> printed(const std::vector<std::pair<int, std::string>>& jobs) {
        received = receivedUntilCompleted(line, app, jobs);
        const Reception reception = receive(received, "");
        EXPECT_EQ(reception.problems, 0) << reception.report;
        report = reception.report + reception.braille;
        return embossedJobs(reception);
    }

    std::vector<Embossed> printed(int job) { return printed({{job, "embosser"}}); }

    // What the printer announces of itself, as ipptool shows it.
    std::string announced(const std::string& printer = "embosser") const {
        ProcessResult o = ipptool({"-t", app.printerUri(printer),
                                   ippTests + "/announced-attributes.test"},
                                  app.dir().path());
        EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
        return o.out;
    }

    std::string sidesDefault(const std::string& printer = "embosser") const {
        return shown(announced(printer), "sides-default").value_or("(none shown)");
    }

    // Saves the Sides setting of the printer of id on its settings page, from this computer.
    void saveSides(int id, const std::string& sides) const {
        HttpAnswer saved =
            postForm(app, localhost, "/settings", {{"id", std::to_string(id)}, {"sides", sides}});
        EXPECT_EQ(saved.status, 200) << saved.body;
    }

    std::string settingsPage(int id) const {
        return httpRequest(localhost, app.port(), "GET", "/settings?id=" + std::to_string(id))
            .body;
    }

    std::string ipp(const std::string& test, const IppValues& values,
                    const std::string& printer = "embosser") const {
        return ippRequest(app.printerUri(printer), test, values, app.dir().path());
    }

    PrinterAppServer app;
    Pty line;
    std::string received;  // the bytes of the last jobs printed
    std::string report;    // what the virtual embosser made of them
};

TEST_F(TwoSidedPrinting, ANewPrinterOffersOneSideAndBothTurnedOnTheLongEdgeAndPrintsOnOne) {
    const std::string shownAttributes = announced();
    std::set<std::string> offered;
    std::istringstream values(shown(shownAttributes, "sides-supported").value_or(""));
    for (std::string value; std::getline(values, value, ',');) offered.insert(value);
    EXPECT_EQ(offered, (std::set<std::string>{oneSided, bothSides})) << shownAttributes;
    EXPECT_EQ(shown(shownAttributes, "sides-default"), oneSided) << shownAttributes;
}

// One embosser, one job after the other: each comes out on the sides it names, whatever the
// format; a file already laid out for the embosser goes to the line as it is.
TEST_F(TwoSidedPrinting, EachJobIsEmbossedOnTheSidesItNames) {
    app.dir().write("letter.pdf", pdfShowing({"Dear reader,", "The cat sat on 12 mats."}));
    struct Case {
        const char* file;
        const char* format;
        int copies;
        const std::string& sides;
        Expected expected;
    };
    const Case cases[] = {
        // Each copy starts on a sheet of its own: an empty page ends the third.
        {"three-pages.txt", "text/plain", 2, bothSides, {"ds", {{4, 2}, {4, 2}}, 3}},
        {"three-pages.txt", "text/plain", 1, oneSided, {"recto", {{3, 3}}, 3}},
        {"letter.pdf", "application/pdf", 1, bothSides, {"ds", {{2, 1}}, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on " + c.sides);
        const int job = sendJobOnSides(app, c.file, c.format, c.copies, "embosser", "alice",
                                       c.sides);
        ASSERT_GT(job, 0) << app.log();
        const std::vector<Embossed> jobs = printed(job);
        ASSERT_EQ(jobs.size(), 1u) << report;
        SCOPED_TRACE(report);
        expectEmbossed(jobs[0], c.expected);
        // What the one-sided job sent is an embosser file laid out on one side.
        if (c.sides == oneSided) app.dir().write("one-sided.tfm", received);
    }

    struct Raw {
        const char* file;
        const char* format;
    };
    app.dir().write("plain.brf", ",PAGE #A\r\n\f,PAGE #B\r\n\f,PAGE #C\r\n\f");
    for (const Raw& r : {Raw{"plain.brf", "application/vnd.cups-brf"},
                         Raw{"one-sided.tfm", "application/vnd.tactwrap.embosser"}}) {
        SCOPED_TRACE(r.format);
        const std::string sent = app.dir().read(r.file);
        const int job = sendJobOnSides(app, r.file, r.format, 1, "embosser", "alice", bothSides);
        ASSERT_GT(job, 0) << app.log();
        const std::string arrived = receivedUntilCompleted(line, app, {{job, "embosser"}});
        EXPECT_TRUE(arrived == sent) << arrived.size() << " bytes, not the " << sent.size()
                                     << " sent\n" << receive(arrived, "").report;
    }
}

// The setting is the default of the jobs that name no sides, and what the printer announces;
// a job that names one side keeps it.
TEST_F(TwoSidedPrinting, AnEmbosserSetToBothSidesPrintsAJobThatNamesNoSidesOnBoth) {
    saveSides(1, bothSides);
    EXPECT_EQ(sidesDefault(), bothSides);
    const int unnamed = sendJob(app, "three-pages.txt", "text/plain", 1, "embosser", "alice");
    ASSERT_GT(unnamed, 0) << app.log();
    std::vector<Embossed> jobs = printed(unnamed);
    ASSERT_EQ(jobs.size(), 1u) << report;
    expectEmbossed(jobs[0], {"ds", {{4, 2}}, 3});

    const int named = sendJobOnSides(app, "three-pages.txt", "text/plain", 1, "embosser",
                                     "alice", oneSided);
    ASSERT_GT(named, 0) << app.log();
    jobs = printed(named);
    ASSERT_EQ(jobs.size(), 1u) << report;
    expectEmbossed(jobs[0], {"recto", {{3, 3}}, 3});
}

// Jobs held through a restart print on the sides they were sent with, those that named none
// on their embosser's setting, which outlives the restart too.
TEST_F(TwoSidedPrinting, HeldJobsAndTheSidesSettingOutliveARestart) {
    ASSERT_TRUE(app.addPrinter("both", embosserDeviceUri(line.path()))) << app.log();
    saveSides(2, bothSides);
    struct Case {
        const char* printer;
        std::string sides;  // empty: none named
        const char* embossed;
    };
    const Case cases[] = {
        {"embosser", bothSides, "ds"},
        {"both", "", "ds"},
        {"both", oneSided, "recto"},
    };
    std::vector<int> held;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.sides);
        if (c.sides.empty()) {
            const std::string sent =
                ipp("held-copies-job.test", {{"filename", app.dir() / "letter.txt"},
                                             {"jobname", "letter"},
                                             {"requester", "alice"},
                                             {"copies", "1"}},
                    c.printer);
            held.push_back(std::stoi(lastShown(sent, "job-id").value_or("0")));
        } else {
            held.push_back(sendJobOnSides(app, "letter.txt", "text/plain", 1, c.printer, "alice",
                                          c.sides, true));
        }
        ASSERT_GT(held.back(), 0) << app.log();
        ASSERT_EQ(jobState(app, held.back(), c.printer).first, "pending-held");
    }

    ASSERT_TRUE(app.restart()) << app.problem();
    EXPECT_EQ(sidesDefault("embosser"), oneSided);
    EXPECT_EQ(sidesDefault("both"), bothSides);
    for (std::size_t k = 0; k < held.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(std::string(c.printer) + " " + c.sides);
        const std::string released = ipp("job-change-as.test", {{"operation", "Release-Job"},
                                                                {"job", std::to_string(held[k])},
                                                                {"requester", "alice"}},
                                         c.printer);
        ASSERT_EQ(ippStatus(released), "successful-ok") << released;
        const std::vector<Embossed> jobs = printed({{held[k], c.printer}});
        ASSERT_EQ(jobs.size(), 1u) << report;
        EXPECT_EQ(jobs[0].sides, c.embossed) << report;
    }
}

// An administrator's sides-default is kept as the Sides setting once PAPPL saves its
// configuration, beside the other settings: the settings page shows it, jobs that name no
// sides follow it, and it outlives a restart.
TEST_F(TwoSidedPrinting, ASidesDefaultSetOverIppBecomesTheSidesSetting) {
    // Its 60 lines make three full pages of 20 as well.
    HttpAnswer saved = postForm(app, localhost, "/settings", {{"id", "1"}, {"linesperpage", "20"}});
    ASSERT_EQ(saved.status, 200) << saved.body;
    const std::string set = ipp("set-sides-default.test", {{"sides", bothSides},
                                                           {"requester", "admin"}});
    int major = 0, minor = 0;
    std::sscanf(PAPPL_BUILT_VERSION, "%d.%d", &major, &minor);
    if (ippStatus(set) == "client-error-attributes-or-values-not-supported" &&
        std::make_pair(major, minor) < std::make_pair(1, 4)) {
        GTEST_SKIP() << "PAPPL " << PAPPL_BUILT_VERSION
                     << " takes no sides-default in Set-Printer-Attributes, whatever the printer "
                        "offers; 1.4 does";
    }
    ASSERT_EQ(ippStatus(set), "successful-ok") << set;
    EXPECT_TRUE(waitUntil([&] { return settingsPage(1).find(bothSidesSelected) !=
                                       std::string::npos; },
                          std::chrono::seconds(30)))
        << settingsPage(1) << app.log();
    const int job = sendJob(app, "three-pages.txt", "text/plain", 1, "embosser", "alice");
    ASSERT_GT(job, 0) << app.log();
    const std::vector<Embossed> jobs = printed(job);
    ASSERT_EQ(jobs.size(), 1u) << report;
    expectEmbossed(jobs[0], {"ds", {{4, 2}}, 3});
    EXPECT_NE(report.find(", 20 lines per page;"), std::string::npos) << report;

    ASSERT_TRUE(app.restart()) << app.problem();
    EXPECT_EQ(sidesDefault(), bothSides);
    EXPECT_NE(settingsPage(1).find(bothSidesSelected), std::string::npos) << settingsPage(1);
}

// Settings that cannot be read as the printer is made leave it announcing the driver's
// default. Once they can be read, that default is no administrator's: the next save of
// PAPPL's configuration (with a job's end, here) announces the Sides setting again rather than
// saving the default over it.
TEST_F(TwoSidedPrinting, ASidesSettingUnreadableAtTheStartIsAnnouncedOnceItCanBeRead) {
    saveSides(1, bothSides);
    const fs::path braille = app.dir() / "spool/printer-1-braille";
    ASSERT_TRUE(fs::exists(braille)) << braille;
    const fs::perms readable = fs::status(braille).permissions();
    app.stop(SIGTERM);
    fs::permissions(braille, fs::perms::none);
    ASSERT_TRUE(app.start()) << app.problem();
    fs::permissions(braille, readable);

    const int job = sendJob(app, "three-pages.txt", "text/plain", 1, "embosser", "alice");
    ASSERT_GT(job, 0) << app.log();
    const std::vector<Embossed> jobs = printed(job);
    ASSERT_EQ(jobs.size(), 1u) << report;
    expectEmbossed(jobs[0], {"ds", {{4, 2}}, 3});
    EXPECT_TRUE(waitUntil([&] { return sidesDefault() == bothSides; }, std::chrono::seconds(30)))
        << app.dir().read("spool/printer-1-braille") << app.log();
    EXPECT_NE(settingsPage(1).find(bothSidesSelected), std::string::npos) << settingsPage(1);
}

}  // namespace
