// The application's web pages under a real browser and under clients that send what no
// browser would: every page arrives whole whatever language the client asks for (PAPPL
// translates some and crashed on them), and nothing a client sends stops the server for the
// others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/embosser_device.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/tool_process.h"
#include "support/web_client.h"
#include "temp_dir.h"

namespace {

const std::string chromium = "/usr/bin/chromium";

// Every page of the web interface: the list of embossers, the embosser's own, its settings
// and the one that adds an embosser.
const std::vector<std::string> pages = {"/", "/printer?id=1", "/settings?id=1", "/add"};
// PAPPL's own translations, and one it has not.
const std::vector<std::string> languages = {"en", "de", "fr", "ja", "es", "it", "zz"};

class PageViews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        ASSERT_TRUE(openToTheApplication(line.path()));
        ASSERT_TRUE(app.addPrinter("embosser", embosserDeviceUri(line.path()))) << app.log();
    }

    // A finished job, so that the pages list one.
    void printOneJob() {
        app.dir().write("note.txt", "A note.\n");
        ProcessResult sent = ipptool(
            {"-t", "-d", "filename=" + (app.dir() / "note.txt"), "-d", "jobname=note", "-d",
             "docname=note.txt", "-d", "requester=alice", app.printerUri("embosser"),
             ippTests + "/named-job.test"},
            app.dir().path());
        ASSERT_EQ(sent.exitStatus, 0) << sent.out << sent.err;
        std::string received;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (app.command({"jobs", "-d", "embosser"}).out.find("completed") == std::string::npos) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << app.log();
            line.takeWaiting(received);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The server still answers another client.
    bool serving() const {
        HttpAnswer home = httpRequest(localhost, app.port(), "GET", "/");
        return home.status == 200 && home.complete;
    }

    PrinterAppServer app;
    Pty line;
};

bool endsWithHtml(const std::string& page) {
    const std::string end = "</html>";
    std::size_t last = page.find_last_not_of(" \r\n\t");
    return last != std::string::npos && last + 1 >= end.size() &&
           page.compare(last + 1 - end.size(), end.size(), end) == 0;
}

TEST_F(PageViews, EveryPageComesWholeInEveryLanguage) {
    printOneJob();
    for (const std::string& page : pages) {
        for (const std::string& language : languages) {
            SCOPED_TRACE(page + " in " + language);
            HttpAnswer answer = httpRequest(localhost, app.port(), "GET", page,
                                            {"Accept-Language: " + language});
            EXPECT_EQ(answer.status, 200);
            EXPECT_TRUE(answer.complete) << answer.body.size() << " bytes came";
            EXPECT_TRUE(endsWithHtml(answer.body)) << answer.body.substr(
                answer.body.size() > 200 ? answer.body.size() - 200 : 0);
            ASSERT_TRUE(serving()) << app.log();
        }
    }
}

// The browser's own view of each page: the DOM it built from the page, with its heading, and the
// server still answering after it. A browser takes seconds to start, so each page is loaded in
// two languages, one PAPPL translates and one it does not, in turn; the test above goes through
// every page in every language, and checks that each arrives whole.
// Chromium that fails itself (a server that fails makes it show an error page, and end well) is
// started again, once in the test, saying so; its own log is on its standard error.
TEST_F(PageViews, EveryPageLoadsInABrowser) {
    if (access(chromium.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << chromium;
    printOneJob();
    bool startedAgain = false;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string& page = pages[p];
        SCOPED_TRACE(page);
        const std::vector<std::string> inTurn = {languages[p % (languages.size() - 1)], "zz"};
        std::vector<TempDir> profiles(inTurn.size());
        auto start = [&](std::size_t i) {
            return std::make_unique<StartedProcess>(toolRequest(
                chromium,
                {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--enable-logging=stderr", "--user-data-dir=" + profiles[i].path(),
                 "--accept-lang=" + inTurn[i], "--dump-dom", app.url() + page},
                profiles[i].path(), {{"HOME", profiles[i].path()}}));
        };
        std::vector<std::unique_ptr<StartedProcess>> browsers;
        for (std::size_t i = 0; i < inTurn.size(); ++i) browsers.push_back(start(i));
        for (std::size_t i = 0; i < inTurn.size(); ++i) {
            SCOPED_TRACE(inTurn[i]);
            ProcessResult shown = browsers[i]->wait();
            if ((shown.exitStatus != 0 || shown.endSignal != 0) && !startedAgain) {
                std::cout << "note: Chromium ended with exit status " << shown.exitStatus
                          << ", signal " << shown.endSignal << "; started again. Its log:\n"
                          << shown.err << std::endl;
                startedAgain = true;
                browsers[i] = start(i);
                shown = browsers[i]->wait();
            }
            EXPECT_EQ(shown.exitStatus, 0) << shown.err;
            EXPECT_TRUE(endsWithHtml(shown.out)) << shown.out << shown.err;
            EXPECT_NE(shown.out.find("<h1>"), std::string::npos) << shown.out;
            EXPECT_NE(shown.out.find("</main>"), std::string::npos) << shown.out;
        }
        ASSERT_TRUE(serving()) << app.log();
    }
}

// An IPP request's header: version 2.0, the operation, request id 1.
std::string ippHeader(uint16_t operation) {
    return std::string("\x02\x00", 2) + static_cast<char>(operation >> 8) +
           static_cast<char>(operation & 0xff) + std::string("\x00\x00\x00\x01", 4);
}

// One attribute: its tag, name and value, lengths in two octets.
std::string ippAttribute(char tag, const std::string& name, const std::string& value) {
    auto length = [](std::size_t n) {
        return std::string{static_cast<char>((n >> 8) & 0xff), static_cast<char>(n & 0xff)};
    };
    return tag + length(name.size()) + name + length(value.size()) + value;
}

std::string ippPost(int port, const std::string& body, std::size_t announced) {
    return "POST /ipp/print/embosser HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
           "\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(announced) +
           "\r\n\r\n" + body;
}

TEST_F(PageViews, RequestsNoBrowserSendsLeaveItServingOthers) {
    const std::string printerUri = app.printerUri("embosser");
    const std::string operation = std::string("\x01") +
                                  ippAttribute('\x47', "attributes-charset", "utf-8") +
                                  ippAttribute('\x48', "attributes-natural-language", "en") +
                                  ippAttribute('\x45', "printer-uri", printerUri);
    const std::string validate = ippHeader(0x0004) + operation;  // Validate-Job
    const std::string oversized = validate + ippAttribute('\x42', "job-name",
                                                          std::string(32767, 'x')) + "\x03";
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a garbage request line", std::string("\x16\x03\x01\x02\x00garbage\x7f\r\n\r\n", 16)},
        {"a request line without a version", "GET /\r\n\r\n"},
        {"a header line of 64 KB", "GET / HTTP/1.1\r\nHost: localhost\r\nX-Long: " +
                                       std::string(65536, 'a') + "\r\n\r\n"},
        {"an IPP request cut short", ippPost(app.port(), validate.substr(0, 20), 1000)},
        {"an IPP attribute longer than its length says",
         ippPost(app.port(), validate + "\x42\x00\x08job-name\x7f\xff" + "short", 4096)},
        {"an oversized IPP attribute", ippPost(app.port(), oversized, oversized.size())},
        {"an IPP request without its end tag", ippPost(app.port(), validate, validate.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What comes back does not matter, only that the others are still served; the
        // server may keep a half request waiting for the rest, so hang up after a while.
        rawExchange(localhost, app.port(), c.bytes, std::chrono::seconds(3));
        ASSERT_TRUE(serving()) << app.log();
    }

    // Many connections that never say anything.
    std::vector<int> idle;
    for (int i = 0; i < 100; ++i) {
        int fd = openConnection(localhost, app.port());
        if (fd >= 0) idle.push_back(fd);
    }
    EXPECT_EQ(idle.size(), 100u);
    EXPECT_TRUE(serving()) << "with " << idle.size() << " idle connections\n" << app.log();
    for (int fd : idle) close(fd);
    EXPECT_TRUE(serving()) << app.log();
}

}  // namespace
