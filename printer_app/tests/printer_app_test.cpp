// tactwrap-printer-app under clients that are not ours: ipptool, and another computer's CUPS
// with a driverless queue. Its printer's device is a pseudo-terminal standing in for the
// embosser's line, and what arrives there is checked byte for byte against what tactwrap
// makes of the same text.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "embosser_file.h"
#include "job/helper_programs.h"
#include "programs.h"
#include "state/state_file.h"
#include "reception.h"
#include "support/cups_server.h"
#include "support/hand_made_pdf.h"
#include "support/ipp_answer.h"
#include "support/job_watch.h"
#include "support/printer_app_server.h"
#include "support/pty.h"
#include "support/text_pictures.h"
#include "support/tool_process.h"
#include "support/web_client.h"

namespace fs = std::filesystem;

namespace {

const std::string settings = "[tactform]\r\nreset=27,64,0,27,82\r\npausecommand=27,80,\r\n";
const std::string pauseCommand = "\x1bP";
constexpr std::size_t headerLength = embosser_file::headerBeforeReset + 5;  // five reset bytes above

const std::string letter = "Dear reader,\n\nThe cat and the dog sat on 12 mats.\nThat is all.\n";

// A translated file cut where tactwrap cuts it.
struct Parts {
    std::string header, body, trailer;
};

// Header once, every copy, the pause command between copies, trailer once.
std::string textPrint(const Parts& p, int copies) {
    std::string bytes = p.header;
    for (int k = 0; k < copies; ++k) bytes += (k > 0 ? pauseCommand : "") + p.body;
    return bytes + p.trailer;
}

// What the virtual embosser would make of the bytes, to show when a check fails.
std::string report(const std::string& received) {
    return receive(received, pauseCommand).report;
}

// Whether a saved state has the printer "embosser" paused by an administrator.
bool embosserPaused(const SavedState& state) {
    return std::any_of(state.printers.begin(), state.printers.end(), [](const SavedPrinter& p) {
        return p.name == "embosser" && p.paused;
    });
}

class PrinterApp : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.running()) << app.problem();
        app.dir().write("embosser.ini", settings);
        app.dir().write("tactform.ini", settings);  // for the translations made here
        app.dir().write("letter.txt", letter);
        ASSERT_TRUE(openToTheApplication(line.path()));
        ASSERT_TRUE(app.addPrinter("embosser", uriFor(line.path()))) << app.log();
    }

    std::string uriFor(const std::string& device) const {
        return settingsDeviceUri(device, app.dir() / "embosser.ini");
    }

    // Sends a file with ipptool; the job's id, 0 when it was not taken.
    int send(const std::string& file, const std::string& format, int copies = 1,
             const std::string& printer = "embosser", const std::string& user = "alice") const {
        return sendJob(app, file, format, copies, printer, user);
    }

    std::pair<std::string, std::string> jobState(int job,
                                                 const std::string& printer = "embosser") const {
        return ::jobState(app, job, printer);
    }

    // Waits until the state on disk, read whole, holds check; false when it does not in time.
    bool savedStateHolds(const std::function<bool(const SavedState&)>& check) const {
        return waitUntil(
            [&] {
                std::string why;
                std::optional<SavedState> state =
                    parseState(app.dir().read(app.stateFile()), &why);
                return state && check(*state);
            },
            jobTimeout);
    }

    void cancel(int job, const std::string& printer = "embosser") const {
        ProcessResult o = ipptool({"-t", "-d", "job=" + std::to_string(job),
                                   app.printerUri(printer), ippTests + "/cancel-job.test"},
                                  app.dir().path());
        EXPECT_EQ(o.exitStatus, 0) << o.out;
    }

    // What the embosser's page says of its state; the list of embossers links each by its id.
    std::string pageState(const std::string& printer) const {
        const std::string list = httpRequest(localhost, app.port(), "GET", "/").body;
        const std::string link = "<a href=\"/printer?id=";
        const std::size_t name = list.find("\">" + printer + "</a>");
        const std::size_t at = list.rfind(link, name);
        if (name == std::string::npos || at == std::string::npos) return "(not listed)\n" + list;
        const std::string id = list.substr(at + link.size(), name - at - link.size());
        return httpRequest(localhost, app.port(), "GET", "/status?id=" + id).body;
    }

    // Pause-Printer, Resume-Printer, ... on a printer, as an administrator on this computer.
    void changePrinter(const std::string& operation, const std::string& printer = "embosser") const {
        ProcessResult o = ipptool({"-t", "-d", "operation=" + operation, "-d", "requester=admin",
                                   app.printerUri(printer), ippTests + "/printer-change.test"},
                                  app.dir().path());
        EXPECT_EQ(o.exitStatus, 0) << o.out << app.log();
    }

    // Reads the line through the first copy of job, a text of three copies, and no further:
    // the second copy cannot get through a line nobody reads. The job's message once it says
    // the second copy has begun, or once that has not come in time.
    std::string readUntilTheSecondCopy(int job, const std::string& text) {
        const Parts book = translated(text);
        const std::size_t firstCopy = book.header.size() + book.body.size();
        std::string ignored;
        std::pair<std::string, std::string> state;
        auto deadline = std::chrono::steady_clock::now() + jobTimeout;
        // However late this loop learns that the second copy has begun.
        while ((state = jobState(job)).second != "Copy 2 of 3" &&
               std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            ssize_t n = 0;
            while (ignored.size() < firstCopy &&
                   (n = read(line.controller(), buffer,
                             std::min(sizeof buffer, firstCopy - ignored.size()))) > 0) {
                ignored.append(buffer, static_cast<std::size_t>(n));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return state.second;
    }

    // Once the server has ended with a job under way: what its port sender left on the line is
    // thrown away, and the line is free again. A serial line is free once its last user has
    // closed it; a port sender that was stopped left its exclusive use on the pseudo-terminal,
    // which the test holds open.
    void freeTheLine() {
        std::string ignored;
        line.takeWaiting(ignored);
        int fd = open(line.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ioctl(fd, TIOCNXCL);
        close(fd);
    }

    std::string receivedUntilDone(const std::function<bool()>& jobsLeft,
                                  std::chrono::seconds timeout = jobTimeout) {
        return ::receivedUntilDone(line, app, jobsLeft, timeout);
    }

    // A job by its id and the printer it was sent to.
    struct SentJob {
        SentJob(int jobId, std::string printerName = "embosser")
            : id(jobId), printer(std::move(printerName)) {}
        int id;
        std::string printer;
    };

    std::string printed(const std::vector<SentJob>& jobs) {
        return receivedUntilDone([&] {
            for (const SentJob& job : jobs) {
                if (!finished(jobState(job.id, job.printer).first)) return true;
            }
            return false;
        });
    }

    // The translation of a text with the printer's settings, made by tactwrap's
    // translate-only mode.
    Parts translated(const std::string& text) {
        app.dir().write("expected.txt", text);
        ProcessResult o = run(tactwrapProgram, {"expected.txt", "/FILE:expected.tfm"},
                              app.dir().path());
        EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
        std::string file = app.dir().read("expected.tfm");
        const std::size_t trailerLength = embosser_file::trailer.size();
        if (file.size() < headerLength + trailerLength) {
            ADD_FAILURE() << "translation too short: " << file.size() << " bytes";
            return {};
        }
        return {file.substr(0, headerLength),
                file.substr(headerLength, file.size() - headerLength - trailerLength),
                file.substr(file.size() - trailerLength)};
    }

    PrinterAppServer app;
    Pty line;
};

TEST_F(PrinterApp, EachFormatArrivesWithItsCopiesPausesHeaderAndTrailer) {
    Parts text = translated(letter);
    app.dir().write("letter.tfm", text.header + text.body + text.trailer);
    // Longer than a header, so copies that lost a header's worth of bytes would show.
    std::string brf;
    for (int page = 0; page < 20; ++page) brf += ",DE> R1D]1\r\n\r\n,! CAT 7 ! DOG\r\n\f";
    app.dir().write("plain.brf", brf);
    app.dir().write("letter.pdf", pdfShowing({"Dear reader,", "The cat sat on 12 mats."}));
    Parts pdfText = translated("Dear reader,\nThe cat sat on 12 mats.\n");

    struct Case {
        const char* file;
        const char* format;
        int copies;
        std::string expected;
    };
    const Case cases[] = {
        {"letter.txt", "text/plain", 3, textPrint(text, 3)},
        {"letter.tfm", "application/vnd.tactwrap.embosser", 2,
         text.header + text.body + pauseCommand + text.body + text.trailer + pauseCommand},
        {"plain.brf", "application/vnd.cups-brf", 2, brf + pauseCommand + brf},
        {"letter.pdf", "application/pdf", 2, textPrint(pdfText, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        int job = send(c.file, c.format, c.copies);
        ASSERT_GT(job, 0);
        std::string received = printed({job});
        EXPECT_TRUE(received == c.expected)
            << received.size() << " bytes, expected " << c.expected.size() << "\n"
            << report(received);
        EXPECT_EQ(jobState(job).first, "completed");
    }
}

// Every format the printer announces prints (pictures are read as text); a document that
// cannot be read in its format fails its job, and nothing of it reaches the line.
TEST_F(PrinterApp, TakesTheFormatsItAnnouncesAndFailsADocumentItCannotRead) {
    std::string state = printerState(app, "embosser");
    EXPECT_EQ(shown(state, "document-format-supported"),
              "application/octet-stream,image/pwg-raster,image/urf,text/plain,application/pdf,"
              "application/vnd.cups-brf,application/vnd.tactwrap.embosser,image/jpeg,image/png")
        << state;

    app.dir().write("photo.jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + "pixels");
    struct Case {
        const char* file;
        const char* format;
    };
    const Case unreadable[] = {
        {"photo.jpg", "image/jpeg"},
        {"photo.jpg", "application/octet-stream"},
        {"letter.txt", "image/pwg-raster"},
    };
    for (const Case& c : unreadable) {
        SCOPED_TRACE(std::string(c.file) + " as " + c.format);
        const int job = send(c.file, c.format);
        if (job <= 0) continue;  // refused as it was sent
        std::string ended;
        EXPECT_TRUE(waitUntil([&] { return finished(ended = jobState(job).first); }, jobTimeout));
        EXPECT_EQ(ended, "aborted");
    }
    std::string arrived;
    line.takeWaiting(arrived);
    EXPECT_EQ(arrived, "") << "an unreadable document reached the line";

    // A PDF is known by its first bytes, and text is text.
    app.dir().write("letter.pdf", pdfShowing({"Dear reader,"}));
    const int pdf = send("letter.pdf", "application/octet-stream");
    ASSERT_GT(pdf, 0);
    std::string received = printed({pdf});
    EXPECT_TRUE(received == textPrint(translated("Dear reader,\n"), 1)) << report(received);
    const int text = send("letter.txt", "application/octet-stream");
    ASSERT_GT(text, 0);
    received = printed({text});
    EXPECT_TRUE(received == textPrint(translated(letter), 1)) << report(received);
}

// Two jobs sent at once to one printer, or to two printers on the same line: each arrives
// whole, one after the other. PAPPL may start a printer's next job before the last has ended,
// and runs two printers' jobs side by side.
TEST_F(PrinterApp, JobsSentTogetherPrintWholeOneAfterTheOther) {
    ASSERT_TRUE(app.addPrinter("second", uriFor(line.path()))) << app.log();
    Parts letterPrint = translated(letter);
    app.dir().write("note.txt", "A second, shorter text.\n");
    Parts notePrint = translated("A second, shorter text.\n");
    const std::string a = textPrint(letterPrint, 2), b = textPrint(notePrint, 2);
    for (const char* bobsPrinter : {"embosser", "second"}) {
        SCOPED_TRACE(std::string("the second job to ") + bobsPrinter);
        int alice = 0, bob = 0;
        std::thread first([&] { alice = send("letter.txt", "text/plain", 2, "embosser", "alice"); });
        std::thread second([&] { bob = send("note.txt", "text/plain", 2, bobsPrinter, "bob"); });
        first.join();
        second.join();
        ASSERT_GT(alice, 0);
        ASSERT_GT(bob, 0);
        std::string received = printed({alice, {bob, bobsPrinter}});
        EXPECT_TRUE(received == a + b || received == b + a) << report(received);
        EXPECT_EQ(jobState(alice).first, "completed");
        EXPECT_EQ(jobState(bob, bobsPrinter).first, "completed");
    }
}

TEST_F(PrinterApp, AMissingDeviceOrSettingsFileShowsInThePrinterStateAndTheJobNeverCompletes) {
    struct Case {
        const char* printer;
        std::string uri;
        std::string message;
        bool shownOnceAdded;  // before any job has tried the device
    };
    const Case cases[] = {
        {"nodevice", "tactwrap:/no/such/device", "The serial line /no/such/device does not exist",
         true},
        {"nosettings", settingsDeviceUri(line.path(), "/no/such/d2.ini"),
         "Cannot read the settings /no/such/d2.ini for " + line.path() +
             ": No such file or directory",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        ASSERT_TRUE(app.addPrinter(c.printer, c.uri)) << app.log();
        std::string state;
        // IPP has the reason, the embosser's page the device and what failed.
        auto offline = [&] {
            state = printerState(app, c.printer);
            return shown(state, "printer-state-reasons").value_or("").find("offline") !=
                   std::string::npos;
        };
        if (c.shownOnceAdded) {
            EXPECT_EQ(pageState(c.printer), c.message);
            EXPECT_TRUE(waitUntil(offline, std::chrono::seconds(30))) << state << app.log();
        }
        int job = send("letter.txt", "text/plain", 3, c.printer);
        ASSERT_GT(job, 0);
        auto deadline = std::chrono::steady_clock::now() + jobTimeout;
        EXPECT_TRUE(waitUntil(offline, std::chrono::seconds(30))) << state << app.log();
        EXPECT_EQ(pageState(c.printer), c.message);
        // The application tries the device again and again; the job waits meanwhile, until
        // it is cancelled (a server being stopped waits a minute for its jobs).
        const std::string opening = std::string("[Printer ") + c.printer +
                                    "] Opening device for job " + std::to_string(job) + ".";
        // PAPPL 1.3 logs each attempt, 1.4 each one after the first.
        const std::string again =
            std::string("[Printer ") + c.printer + "] Still unable to open device.";
        EXPECT_TRUE(waitUntil([&] {
                                  const std::string log = app.log();
                                  return occurrences(log, opening) >= 2 ||
                                         occurrences(log, again) >= 1;
                              },
                              std::chrono::seconds(60)))
            << app.log();
        EXPECT_FALSE(finished(jobState(job, c.printer).first));
        cancel(job, c.printer);
        std::string jobNow;
        while (!finished(jobNow = jobState(job, c.printer).first) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_EQ(jobNow, "canceled");
    }
    std::string arrived;
    line.takeWaiting(arrived);
    EXPECT_EQ(arrived, "");
}

TEST_F(PrinterApp, ACopyThatFailsAbortsTheJobAndThePrinterSaysWhy) {
    // It opens, but is no serial line: the port sender cannot set it up.
    ASSERT_TRUE(app.addPrinter("notaline", "tactwrap:/dev/null")) << app.log();
    int job = send("letter.txt", "text/plain", 2, "notaline");
    ASSERT_GT(job, 0);
    std::string state;
    auto deadline = std::chrono::steady_clock::now() + jobTimeout;
    while (!finished(state = jobState(job, "notaline").first) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(state, "aborted");
    const std::string failure =
        "Printing on /dev/null failed: RAREDE: cannot read the line settings of /dev/null: "
        "Inappropriate ioctl for device";
    EXPECT_EQ(jobState(job, "notaline").second, failure);
    EXPECT_EQ(pageState("notaline"), failure);
    // The queue's thread puts the reason in place within a second or so.
    std::string printer;
    EXPECT_TRUE(waitUntil(
        [&] {
            return shown(printer = printerState(app, "notaline"), "printer-state-reasons") ==
                   "other";
        },
        std::chrono::seconds(30)))
        << printer;
}

TEST_F(PrinterApp, APdfWithUnmappedGlyphsAbortsTheJobAndEmbossesNothing) {
    app.dir().write("numbers.pdf", glyphNumberedPdf(""));
    int job = send("numbers.pdf", "application/pdf");
    ASSERT_GT(job, 0);
    EXPECT_EQ(printed({job}), "");
    EXPECT_EQ(jobState(job),
              std::make_pair(std::string("aborted"),
                             std::string("Cannot take the text out of the PDF: its font Mono has "
                                         "no map from its glyphs to characters (no ToUnicode "
                                         "CMap and no usable embedded font)")))
        << app.log();
}

// Whether a process works in the application's job folders: tactwrap and the port sender run
// in the job's own folder.
bool jobProcessesLeft(const std::string& jobsFolder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
        if (!error && cwd.string().rfind(jobsFolder, 0) == 0) return true;
    }
    return false;
}

TEST_F(PrinterApp, ACancelledJobEndsWithTheCopyUnderWayAndLeavesNoProcess) {
    // Far more than the pseudo-terminal holds: with nobody reading the line, the first copy
    // cannot get through before the cancel.
    const std::string text = longText();
    app.dir().write("long.txt", text);
    Parts book = translated(text);
    ASSERT_GT(book.body.size(), 200000u);

    int job = send("long.txt", "text/plain", 3);
    ASSERT_GT(job, 0);
    ASSERT_TRUE(line.waitForBytes()) << "the first copy starts\n" << app.log();
    // The client sees which copy goes out, not tactwrap's banner.
    std::pair<std::string, std::string> state;
    auto deadline = std::chrono::steady_clock::now() + jobTimeout;
    while ((state = jobState(job)).second != "Copy 1 of 3" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(state.first, "processing");
    EXPECT_EQ(state.second, "Copy 1 of 3");
    cancel(job);

    std::string received = printed({job});
    // The copy under way is finished, perhaps with the pause command after it; nothing more.
    const std::string firstCopy = book.header + book.body;
    EXPECT_TRUE(received == firstCopy || received == firstCopy + pauseCommand)
        << received.size() << " bytes, the first copy has " << firstCopy.size() << "\n"
        << report(received);
    EXPECT_EQ(jobState(job).first, "canceled");
    EXPECT_FALSE(jobProcessesLeft(app.jobsFolder()));
}

// The parent of a process, from /proc/<pid>/stat; -1 when it is gone.
long parentOf(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command's name, in parentheses, may hold blanks; the state and the parent follow it.
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos) return -1;
    std::istringstream fields(text.substr(end + 1));
    std::string state;
    long parent = -1;
    fields >> state >> parent;
    return parent;
}

// The application's processes: those started from its folder, other than the running server
// and the watcher it forked for its jobs' processes.
std::vector<std::string> processesOf(const PrinterAppServer& app) {
    const std::string bin = app.dir() / "bin/";
    const std::string server = std::to_string(app.pid());
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (pid == server) continue;
        // A process that has ended has no executable any more.
        std::error_code gone;
        const std::string exe = fs::read_symlink(entry.path() / "exe", gone).string();
        if (gone || exe.rfind(bin, 0) != 0) continue;
        const std::string program = exe.substr(bin.size());
        if (program == fs::path(printerAppProgram).filename() &&
            std::to_string(parentOf(pid)) == server) {
            continue;
        }
        found.push_back(pid + " " + program);
    }
    return found;
}

std::string listed(const std::vector<std::string>& processes) {
    std::string list;
    for (const std::string& p : processes) list += "\n  " + p;
    return list;
}

// A field of /proc/<pid>/status, e.g. VmRSS in kB; -1 when the process is gone.
long statusField(int pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

bool ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t state = text.rfind(") ");
    return state == std::string::npos || text[state + 2] == 'Z';
}

// Whether a new server could listen on the port now, on both loopback addresses.
bool portFree(int port) {
    for (int family : {AF_INET, AF_INET6}) {
        int fd = socket(family, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_storage address{};
        if (family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
            v4->sin_family = AF_INET;
            v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            v4->sin_port = htons(static_cast<uint16_t>(port));
        } else {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
            v6->sin6_family = AF_INET6;
            v6->sin6_addr = in6addr_loopback;
            v6->sin6_port = htons(static_cast<uint16_t>(port));
        }
        const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const bool noSuchAddress = !bound && errno == EADDRNOTAVAIL;
        const bool free = bound && listen(fd, 1) == 0;
        close(fd);
        if (!free && !noSuchAddress) return false;
    }
    return true;
}

// A job of three long copies whose first copy is under way on a line nobody reads, so that
// the port sender is blocked in it.
class JobUnderWay : public PrinterApp {
protected:
    void SetUp() override {
        PrinterApp::SetUp();
        if (HasFatalFailure()) return;
        const std::string text = longText();
        app.dir().write("long.txt", text);
        Parts book = translated(text);
        ASSERT_GT(book.body.size(), 200000u);
        firstCopy = book.header + book.body;
        job = send("long.txt", "text/plain", 3);
        ASSERT_GT(job, 0);
        ASSERT_TRUE(line.waitForBytes()) << "the first copy starts\n" << app.log();
        ASSERT_TRUE(waitUntil([&] { return jobState(job).second == "Copy 1 of 3"; },
                              std::chrono::seconds(60)))
            << app.log();
    }

    // What arrives from now on until the application's processes are gone: no more than the
    // copy that was under way.
    // The line is not read meanwhile, as an embosser that has stopped taking bytes.
    void expectNoFurtherCopy() {
        std::string received;
        const bool gone =
            waitUntil([&] { return processesOf(app).empty(); }, std::chrono::seconds(30));
        EXPECT_TRUE(gone) << "still running:" << listed(processesOf(app));
        line.takeWaiting(received);
        EXPECT_LE(received.size(), firstCopy.size() + pauseCommand.size()) << report(received);
    }

    int job = 0;
    std::string firstCopy;
};

TEST_F(JobUnderWay, KillingTheApplicationEndsItsJobsProcesses) {
    app.sendSignal(SIGKILL);
    // The port sender is stopped too, though the line takes nothing.
    expectNoFurtherCopy();
}

TEST_F(JobUnderWay, SigtermEndsTheApplicationAndItsJobAtOnce) {
    app.sendSignal(SIGTERM);
    // The port sender is stopped too, though the line takes nothing.
    EXPECT_TRUE(waitUntil([&] { return ended(app.pid()); }, std::chrono::seconds(20)));
    expectNoFurtherCopy();
}

TEST_F(JobUnderWay, ShutdownReturnsOnceTheServerAndItsJobHaveEnded) {
    ProcessResult o = app.command({"shutdown"});
    EXPECT_EQ(o.exitStatus, 0) << o.err;
    EXPECT_TRUE(ended(app.pid()));
    EXPECT_TRUE(portFree(app.port()));
    EXPECT_EQ(listed(processesOf(app)), "");
    expectNoFurtherCopy();
}

// The descriptors of a process that name /dev/null.
std::set<std::string> nullDescriptors(const std::string& pid) {
    std::set<std::string> found;
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + pid + "/fd", error)) {
        std::error_code gone;
        if (fs::read_symlink(fd.path(), gone) == "/dev/null") found.insert(fd.path().filename());
    }
    return found;
}

// tactwrap and the port sender it starts have /dev/null as their input and no further copy
// of it, beyond what the server itself was given by whoever started it.
TEST_F(JobUnderWay, AJobsProgramsHoldNoStrayDescriptor) {
    const std::set<std::string> inherited = nullDescriptors(std::to_string(app.pid()));
    const std::vector<std::string> processes = processesOf(app);
    ASSERT_FALSE(processes.empty());
    for (const std::string& process : processes) {
        SCOPED_TRACE(process);
        std::set<std::string> stray = nullDescriptors(process.substr(0, process.find(' ')));
        EXPECT_EQ(stray.erase("0"), 1u) << "input is not /dev/null";
        for (const std::string& fd : inherited) stray.erase(fd);
        EXPECT_EQ(stray, std::set<std::string>{});
    }
}

TEST_F(PrinterApp, ASubCommandThatNeedsAServerStartsNone) {
    app.sendSignal(SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return ended(app.pid()); }, std::chrono::seconds(20)));
    const std::string noServer =
        "tactwrap-printer-app: no server is running for this user; start one with "
        "`tactwrap-printer-app server`\n";
    const std::vector<std::vector<std::string>> commands = {
        {"printers"},
        {"jobs"},
        {"submit", "-d", "embosser", app.dir() / "letter.txt"},
        {"add", "-d", "other", "-v", uriFor(line.path()), "-m", "varnok_d2"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front());
        ProcessResult o = app.command(command);
        EXPECT_EQ(o.exitStatus, 1);
        // PAPPL then says it could not connect.
        EXPECT_EQ(o.err.substr(0, noServer.size()), noServer);
        EXPECT_EQ(listed(processesOf(app)), "") << "a server was started";
    }
    // These look at this machine alone.
    ProcessResult drivers = app.command({"drivers"});
    EXPECT_EQ(drivers.exitStatus, 0) << drivers.err;
    EXPECT_NE(drivers.out.find("varnok_d2"), std::string::npos) << drivers.out;
    EXPECT_EQ(listed(processesOf(app)), "");
}

// Sub-commands that look at this machine alone answer whether or not the user's server runs,
// and leave it, its lock and its state as they were; only a second server is refused. Help and
// the version are for root too.
TEST_F(PrinterApp, SubCommandsThatNeedNoServerAnswerBesideItAndWithoutIt) {
    struct Case {
        std::vector<std::string> arguments;
        int besideTheServer;  // its status while the server runs; alone it succeeds
        const char* said;     // on standard output, or on error when it fails
        bool forRoot;         // root gets the same answer, not a refusal
    };
    const Case cases[] = {
        {{"devices"}, 0, "", false},
        {{"drivers"}, 0, "varnok_d2 \"VARNOK D2\" \"MFG:VARNOK;MDL:D2;", false},
        {{"--help"}, 0, "Usage: tactwrap-printer-app SUB-COMMAND", true},
        {{"--version"}, 0, TACTWRAP_VERSION "\n", true},
        {{"server"}, 1, "tactwrap-printer-app: a server is already running for this user\n", false},
    };
    const std::string kept = app.stateFile();
    auto keptFiles = [&] { return app.dir().read(kept) + app.dir().read(kept + ".lock"); };
    const Environment scratch = {{"TMPDIR", app.jobsFolder()},
                                 {"HOME", app.dir() / "home"},
                                 {"XDG_CONFIG_HOME", app.dir() / "home"}};
    auto expectAnswer = [](const ProcessResult& o, int status, const std::string& said) {
        EXPECT_EQ(o.exitStatus, status) << o.out << o.err;
        EXPECT_NE((status == 0 ? o.out : o.err).find(said), std::string::npos) << o.out << o.err;
        if (status == 0) {
            EXPECT_EQ(o.err, "");
        }
    };
    auto expectTheServerAnswers = [&] {
        ProcessResult printers = app.command({"printers"});
        EXPECT_EQ(printers.exitStatus, 0) << printers.err;
        EXPECT_NE(printers.out.find("embosser"), std::string::npos) << printers.out;
    };
    auto checkAsRoot = [&](const Case& c) {
        if (geteuid() != 0) return;
        SCOPED_TRACE("as root");
        ProcessResult o = run(printerAppProgram, c.arguments, app.dir().path(), scratch);
        if (c.forRoot) {
            expectAnswer(o, 0, c.said);
        } else {
            expectAnswer(o, 1, "not as root");
        }
    };

    // The server saves its new printer a moment after it was added.
    ASSERT_TRUE(waitUntil([&] { return app.dir().has(kept); }, std::chrono::seconds(20)));
    const std::string keptBeside = keptFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " beside the server");
        expectAnswer(app.command(c.arguments), c.besideTheServer, c.said);
        checkAsRoot(c);
        expectTheServerAnswers();
        EXPECT_EQ(keptFiles(), keptBeside);
        EXPECT_EQ(listed(processesOf(app)), "");
    }

    app.stop(SIGTERM);
    const std::string keptAlone = keptFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " with no server");
        if (c.arguments.front() == "server") {
            // Started as the fixture starts it, on its own port; it comes last.
            ASSERT_TRUE(app.start()) << app.problem();
            expectTheServerAnswers();
            continue;
        }
        expectAnswer(app.command(c.arguments), 0, c.said);
        checkAsRoot(c);
        EXPECT_EQ(keptFiles(), keptAlone);
        EXPECT_EQ(listed(processesOf(app)), "") << "a server or a process of one stayed";
    }
}

// A page that draws text with `drawing` over and over, some 1 GiB of content, compressed
// twice with Flate into a few KB.
std::string pdfDrawingForEver(const std::string& drawing) {
    std::string once;
    z_stream z{};
    deflateInit(&z, 9);
    auto feed = [&](const std::string& text, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        z.avail_in = static_cast<uInt>(text.size());
        char out[65536];
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            once.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    };
    std::string chunk;
    while (chunk.size() < 65536) chunk += drawing;
    feed("BT /F1 12 Tf 72 720 Td\n", Z_NO_FLUSH);
    for (int k = 0; k < 16384; ++k) feed(chunk, Z_NO_FLUSH);
    feed("ET\n", Z_FINISH);
    deflateEnd(&z);
    uLongf length = compressBound(once.size());
    std::string twice(length, '\0');
    compress2(reinterpret_cast<Bytef*>(twice.data()), &length,
              reinterpret_cast<const Bytef*>(once.data()), once.size(), 9);
    twice.resize(length);
    return handMadePdf(twice + "\n", {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
                       " /Filter [/FlateDecode /FlateDecode]");
}

TEST_F(PrinterApp, AnEndlessPdfNeitherHoldsThePrinterNorGrowsTheServer) {
    // The same words at the same spot: poppler works on and on.
    const std::string pdf = pdfDrawingForEver("1 0 0 1 72 720 Tm (Endless text drawn on one spot) Tj\n");
    ASSERT_LT(pdf.size(), 16384u);
    app.dir().write("endless.pdf", pdf);
    const long idleKb = statusField(app.pid(), "VmRSS");
    int job = send("endless.pdf", "application/pdf");
    ASSERT_GT(job, 0);
    ASSERT_TRUE(waitUntil([&] { return jobState(job).first == "processing"; },
                          std::chrono::seconds(60)));
    // Its text is taken out elsewhere: a process of the application grows, the server does not.
    long pdfProgramKb = 0, serverKb = 0;
    const bool grown = waitUntil(
        [&] {
            serverKb = std::max(serverKb, statusField(app.pid(), "VmRSS"));
            for (const std::string& p : processesOf(app)) {
                pdfProgramKb = std::max(pdfProgramKb, statusField(std::stoi(p), "VmRSS"));
            }
            return pdfProgramKb > 64 * 1024;
        },
        std::chrono::seconds(90));
    EXPECT_TRUE(grown) << pdfProgramKb << " kB; processes:" << listed(processesOf(app));
    EXPECT_LT(serverKb, idleKb + 32 * 1024) << "idle " << idleKb << " kB";

    cancel(job);
    EXPECT_TRUE(waitUntil([&] { return jobState(job).first == "canceled"; },
                          std::chrono::seconds(20)))
        << jobState(job).first << "\n" << app.log();
    EXPECT_EQ(listed(processesOf(app)), "");

    // The printer is free for the next job.
    int next = send("letter.txt", "text/plain");
    ASSERT_GT(next, 0);
    std::string received = printed({next});
    EXPECT_TRUE(received == textPrint(translated(letter), 1)) << report(received);
    EXPECT_EQ(jobState(next).first, "completed");
}

TEST_F(PrinterApp, APdfPastTheMemoryLimitFailsItsJobAndSaysSo) {
    if (!addressSpaceLimited) GTEST_SKIP() << "a sanitized build does not limit the address space";
    // Each line a hair under the last: poppler keeps every line, some 30 MB a second.
    app.dir().write("lines.pdf", pdfDrawingForEver("0 -0.001 Td (Endless text line under line) Tj\n"));
    int job = send("lines.pdf", "application/pdf");
    ASSERT_GT(job, 0);
    std::pair<std::string, std::string> state;
    EXPECT_TRUE(waitUntil([&] { return finished((state = jobState(job)).first); },
                          std::chrono::minutes(5)));
    EXPECT_EQ(state, std::make_pair(std::string("aborted"),
                                    std::string("Cannot take the text out of the PDF: it needed "
                                                "more than 1 GiB of memory")))
        << app.log();
    EXPECT_EQ(listed(processesOf(app)), "");
    std::string arrived;
    line.takeWaiting(arrived);
    EXPECT_EQ(arrived, "");
}

// The application's queue: first come, first served, each job once, and nothing lost when the
// application is killed or its disk is full.

// Ends what a killed application left running in its job folders (tactwrap and the port
// sender), as the end of the machine would.
void endJobProcesses(const std::string& jobsFolder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        fs::path cwd = fs::read_symlink(entry.path() / "cwd", error);
        if (error || cwd.string().rfind(jobsFolder, 0) != 0) continue;
        kill(std::stoi(entry.path().filename().string()), SIGKILL);
    }
    auto deadline = std::chrono::steady_clock::now() + jobTimeout;
    while (jobProcessesLeft(jobsFolder) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The bodies of the jobs a line received, each job cut at the header that starts it.
std::vector<std::string> bodiesOf(const std::string& received, const Parts& any) {
    std::vector<std::string> bodies;
    std::size_t at = received.find(any.header);
    while (at != std::string::npos) {
        const std::size_t from = at + any.header.size();
        at = received.find(any.header, from);
        std::string job = received.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (job.size() >= any.trailer.size()) job.resize(job.size() - any.trailer.size());
        bodies.push_back(job);
    }
    return bodies;
}

TEST_F(PrinterApp, JobsQueuedBehindALongOnePrintInTheOrderSent) {
    const std::string text = longText();
    app.dir().write("long.txt", text);
    int first = send("long.txt", "text/plain");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(line.waitForBytes()) << "the long job starts\n" << app.log();
    std::vector<SentJob> jobs{first};
    std::string expected = textPrint(translated(text), 1);
    for (int k = 1; k <= 5; ++k) {
        const std::string note = "Note number " + std::to_string(k) + " of five.\n";
        app.dir().write("note.txt", note);
        int job = send("note.txt", "text/plain");
        ASSERT_GT(job, 0);
        jobs.push_back(job);
        expected += textPrint(translated(note), 1);
    }
    std::string received = printed(jobs);
    EXPECT_TRUE(received == expected) << received.size() << " bytes, expected " << expected.size()
                                      << "\n" << report(received);
}

TEST_F(PrinterApp, JobsFromSixClientsAtOnceEachArriveOnce) {
    constexpr int clients = 6, jobsEach = 25;
    std::vector<std::string> expected;
    Parts any;
    for (int c = 0; c < clients; ++c) {
        for (int k = 0; k < jobsEach; ++k) {
            const std::string name = "c" + std::to_string(c) + "j" + std::to_string(k) + ".txt";
            const std::string text = "Client " + std::to_string(c) + " sends job " + std::to_string(k) + ".\n";
            app.dir().write(name, text);
            any = translated(text);
            expected.push_back(any.body);
        }
    }
    std::mutex sending;
    std::vector<int> ids;          // under sending
    int clientsSending = clients;  // under sending
    std::vector<std::thread> senders;
    for (int c = 0; c < clients; ++c) {
        senders.emplace_back([&, c] {
            for (int k = 0; k < jobsEach; ++k) {
                const int id = send("c" + std::to_string(c) + "j" + std::to_string(k) + ".txt",
                                    "text/plain", 1, "embosser", "user" + std::to_string(c));
                std::lock_guard<std::mutex> lock(sending);
                ids.push_back(id);
            }
            std::lock_guard<std::mutex> lock(sending);
            --clientsSending;
        });
    }
    // More jobs than PAPPL keeps once they have ended, on a machine that may take minutes over
    // them: each one's end is taken while the others are still being sent and printed.
    std::map<int, std::pair<std::string, std::string>> ended;
    std::string received = receivedUntilDone(
        [&] {
            ended.merge(endedJobs(app, "embosser"));
            std::lock_guard<std::mutex> lock(sending);
            return clientsSending > 0 || std::any_of(ids.begin(), ids.end(), [&](int id) {
                       return id > 0 && ended.count(id) == 0;
                   });
        },
        std::chrono::seconds(600));
    for (std::thread& sender : senders) sender.join();
    ASSERT_EQ(ids.size(), expected.size());
    for (int id : ids) ASSERT_GT(id, 0);
    for (int id : ids) {
        const auto& state = ended[id];
        EXPECT_EQ(state.first, "completed") << "job " << id << ": " << state.second;
    }
    std::vector<std::string> bodies = bodiesOf(received, any);
    std::sort(bodies.begin(), bodies.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bodies.size(), expected.size());
    EXPECT_TRUE(bodies == expected) << report(received);
}

TEST_F(PrinterApp, AfterAKillThePrintingJobEndsWhereItWasAndTheWaitingOnesPrintInOrder) {
    const std::string text = longText();
    app.dir().write("long.txt", text);
    int cut = send("long.txt", "text/plain", 3);
    ASSERT_GT(cut, 0);
    ASSERT_EQ(readUntilTheSecondCopy(cut, text), "Copy 2 of 3") << app.log();
    std::vector<std::string> cutFolders;
    for (const std::string& name : namesIn(app.jobsFolder())) {
        if (name.rfind("tactwrap-job-", 0) == 0) cutFolders.push_back(name);
    }
    ASSERT_EQ(cutFolders.size(), 1u);
    const std::string first = "The first of the jobs that wait.\n", second = "And the second.\n";
    app.dir().write("first.txt", first);
    app.dir().write("second.txt", second);
    int waitingFirst = send("first.txt", "text/plain");
    int waitingSecond = send("second.txt", "text/plain");
    ASSERT_GT(waitingFirst, 0);
    ASSERT_GT(waitingSecond, 0);
    EXPECT_EQ(jobState(waitingSecond).first, "pending");
    // A job is saved a moment after its client's answer, once the queue has seen its document:
    // the kill comes after that.
    ASSERT_TRUE(savedStateHolds([&](const SavedState& state) {
        return std::count_if(state.jobs.begin(), state.jobs.end(), [&](const SavedJob& job) {
                   return job.id == waitingFirst || job.id == waitingSecond;
               }) == 2;
    })) << app.log();

    app.stop(SIGKILL);
    endJobProcesses(app.jobsFolder());
    freeTheLine();
    ASSERT_TRUE(app.start()) << app.problem();

    // Nothing new is sent: the waiting jobs start by themselves, in order, each once.
    std::string received = printed({waitingFirst, waitingSecond});
    const std::string expected = textPrint(translated(first), 1) + textPrint(translated(second), 1);
    EXPECT_TRUE(received == expected) << report(received) << app.log();
    EXPECT_EQ(jobState(waitingFirst).first, "completed");
    EXPECT_EQ(jobState(waitingSecond).first, "completed");
    EXPECT_EQ(jobState(cut), std::make_pair(std::string("aborted"),
                                            std::string("Stopped during copy 2 of 3: the "
                                                        "printer application ended")));
    // Its files go, once its end is saved: its working folder, its document, its record of how
    // far it came and its attributes in the spool.
    char tag[32];
    std::snprintf(tag, sizeof tag, "j%09d-", cut);
    std::vector<std::string> left;
    const bool gone = waitUntil(
        [&] {
            left.clear();
            for (const std::string& folder : cutFolders) {
                if (fs::exists(app.jobsFolder() + "/" + folder)) left.push_back(folder);
            }
            for (const std::string& name : namesIn(app.dir() / "spool")) {
                if (name.find(tag) != std::string::npos) left.push_back(name);
            }
            return left.empty();
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(gone) << ::testing::PrintToString(left) << app.log();
    EXPECT_NE(shown(printerState(app, "embosser"), "printer-state"), std::nullopt);
}

// An administrator pauses the embosser to change its paper: no restart starts it again, however
// the server ended, and its job waits until the printer is resumed.
TEST_F(PrinterApp, APausedPrinterStaysPausedThroughARestartAndPrintsItsJobOnceResumed) {
    Pty otherLine;
    ASSERT_TRUE(openToTheApplication(otherLine.path()));
    ASSERT_TRUE(app.addPrinter("other", uriFor(otherLine.path()))) << app.log();
    const std::string expected = textPrint(translated(letter), 1);
    const struct {
        const char* how;
        int signal;
    } ends[] = {{"stopped as a service is", SIGTERM}, {"killed", SIGKILL}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        changePrinter("Pause-Printer");
        // A kill leaves the state last saved: the pause is saved as soon as it is made, the job
        // as soon as it is accepted.
        if (end.signal == SIGKILL) {
            ASSERT_TRUE(savedStateHolds(embosserPaused)) << app.log();
        }
        const int job = send("letter.txt", "text/plain");
        ASSERT_GT(job, 0);
        if (end.signal == SIGKILL) {
            ASSERT_TRUE(savedStateHolds([&](const SavedState& state) {
                return std::any_of(state.jobs.begin(), state.jobs.end(),
                                   [&](const SavedJob& j) { return j.id == job; });
            }));
        }
        app.stop(end.signal);
        ASSERT_TRUE(app.start()) << app.problem();

        // Once the other printer has printed, the queue has started the printers it restored.
        const int other = send("letter.txt", "text/plain", 1, "other");
        ASSERT_GT(other, 0);
        EXPECT_TRUE(::receivedUntilDone(otherLine, app, [&] {
                        return !finished(jobState(other, "other").first);
                    }) == expected);
        const std::string state = printerState(app, "embosser");
        EXPECT_EQ(shown(state, "printer-state"), "stopped") << state;
        EXPECT_EQ(shown(state, "printer-state-reasons"), "paused") << state;
        EXPECT_EQ(jobState(job).first, "pending");
        std::string arrived;
        line.takeWaiting(arrived);
        EXPECT_EQ(arrived, "") << report(arrived);

        changePrinter("Resume-Printer");
        const std::string received = printed({job});
        EXPECT_TRUE(received == expected) << report(received) << app.log();
        EXPECT_EQ(jobState(job).first, "completed");
        EXPECT_TRUE(savedStateHolds([&](const SavedState& kept) { return !embosserPaused(kept); }));
    }
}

// Jobs that wait on a paused printer print in the order they were sent once it is resumed,
// straight away, after a restart that kept it paused, or by the sub-command over the domain
// socket, which PAPPL lets through without asking the application.
TEST_F(PrinterApp, JobsWaitingOnAPausedPrinterPrintInTheOrderSentOnceResumed) {
    Pty otherLine;
    ASSERT_TRUE(openToTheApplication(otherLine.path()));
    ASSERT_TRUE(app.addPrinter("other", uriFor(otherLine.path()))) << app.log();
    const struct {
        const char* how;
        bool restart;
        bool bySubCommand;
    } cases[] = {{"resumed as it is", false, false},
                 {"resumed after a restart", true, false},
                 {"resumed by the resume sub-command", false, true}};
    for (const auto& resumed : cases) {
        SCOPED_TRACE(resumed.how);
        changePrinter("Pause-Printer");
        // The queue has seen the pause once it is saved.
        ASSERT_TRUE(savedStateHolds(embosserPaused)) << app.log();
        std::vector<SentJob> jobs;
        std::string expected;
        for (const char* word : {"first", "second", "third"}) {
            const std::string text = std::string("The ") + word + " job " + resumed.how + ".\n";
            const std::string file = std::string(word) + ".txt";
            app.dir().write(file, text);
            expected += textPrint(translated(text), 1);
            const int job = send(file, "text/plain");
            ASSERT_GT(job, 0);
            jobs.push_back(job);
        }
        if (resumed.restart) {
            ASSERT_TRUE(app.restart()) << app.problem();
            // Once the other printer has printed, the queue has started the printers it restored.
            const int other = send("letter.txt", "text/plain", 1, "other");
            ASSERT_GT(other, 0);
            EXPECT_TRUE(::receivedUntilDone(otherLine, app, [&] {
                            return !finished(jobState(other, "other").first);
                        }) == textPrint(translated(letter), 1));
        }
        EXPECT_EQ(shown(printerState(app, "embosser"), "printer-state"), "stopped");

        if (resumed.bySubCommand) {
            ProcessResult o = app.command({"resume", "-d", "embosser"});
            EXPECT_EQ(o.exitStatus, 0) << o.out << o.err;
        } else {
            changePrinter("Resume-Printer");
        }
        const std::string received = printed(jobs);
        EXPECT_TRUE(received == expected) << report(received) << app.log();
        for (const SentJob& job : jobs) EXPECT_EQ(jobState(job.id).first, "completed");
    }
}

// Paused while a copy is under way, then stopped: the job ends with the server, where it was,
// as any job the end cuts short, and the printer stays paused with the job that waits.
TEST_F(PrinterApp, PausedDuringACopyThePrinterStaysPausedThroughARestart) {
    const std::string text = longText();
    app.dir().write("long.txt", text);
    const int cut = send("long.txt", "text/plain", 3);
    ASSERT_GT(cut, 0);
    ASSERT_EQ(readUntilTheSecondCopy(cut, text), "Copy 2 of 3") << app.log();
    changePrinter("Pause-Printer");
    const int waiting = send("letter.txt", "text/plain");
    ASSERT_GT(waiting, 0);

    app.stop(SIGTERM);
    freeTheLine();
    std::string why;
    const std::string kept = app.dir().read(app.stateFile());
    std::optional<SavedState> saved = parseState(kept, &why);
    ASSERT_TRUE(saved) << why << "\n" << kept;
    ASSERT_EQ(saved->printers.size(), 1u) << kept;
    EXPECT_TRUE(saved->printers[0].paused) << kept;
    ASSERT_EQ(saved->jobs.size(), 1u) << kept;
    EXPECT_EQ(saved->jobs[0].id, waiting) << kept;
    ASSERT_TRUE(app.start()) << app.problem();

    const std::string printer = printerState(app, "embosser");
    EXPECT_EQ(shown(printer, "printer-state"), "stopped") << printer;
    EXPECT_EQ(shown(printer, "printer-state-reasons"), "paused") << printer;
    EXPECT_EQ(jobState(waiting).first, "pending");
    changePrinter("Resume-Printer");
    const std::string received = printed({waiting});
    EXPECT_TRUE(received == textPrint(translated(letter), 1)) << report(received) << app.log();
}

// A state file cut short (by a hand or a failing disk; the application replaces it whole): kept
// aside whole, and what can be read of it is loaded.
TEST_F(PrinterApp, AStateFileThatCannotBeReadIsKeptAsideAndWhatCanBeReadIsLoaded) {
    app.stop(SIGTERM);
    const std::string state = app.dir() / app.stateFile();
    ASSERT_TRUE(fs::exists(state)) << app.log();
    std::string text = app.dir().read(app.stateFile());
    const std::size_t printer = text.find("\nprinter ");
    ASSERT_NE(printer, std::string::npos) << text;
    text.resize(text.find('\n', printer + 1) + 1);  // up to the printer's line, and no end
    app.dir().write(app.stateFile(), text);
    ASSERT_TRUE(app.start()) << app.problem();

    std::vector<std::string> aside;
    for (const std::string& name : namesIn(app.dir() / "home")) {
        if (name.rfind(stateFileName + ".unreadable-", 0) == 0) aside.push_back(name);
    }
    ASSERT_EQ(aside.size(), 1u) << app.log();
    EXPECT_EQ(app.dir().read("home/" + aside[0]), text);
    EXPECT_NE(app.log().find("cannot be read whole"), std::string::npos) << app.log();
    EXPECT_NE(app.command({"printers"}).out.find("embosser"), std::string::npos) << app.log();
}

// A small file system of its own for the application's state, unmounted with the test.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        fs::create_directories(folder);
        mounted_ = mount("tactwrap-test", folder.c_str(), "tmpfs", 0, "size=1m,mode=0777") == 0;
        if (!mounted_) problem_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& problem() const { return problem_; }

    // Writes a file until the disk is full.
    void fill() {
        std::ofstream filler(folder_ + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    void makeRoom() { fs::remove(folder_ + "/filler"); }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string problem_;
};

TEST_F(PrinterApp, AFullDiskKeepsTheLastStateSavedAndTheChangeIsSavedOnceThereIsRoom) {
    app.stop(SIGTERM);
    SmallDisk disk(app.dir() / "config");
    if (!disk.mounted()) GTEST_SKIP() << "No tmpfs can be mounted here: " << disk.problem();
    app.setConfigHome(app.dir() / "config");
    ASSERT_TRUE(app.start()) << app.problem();
    ASSERT_TRUE(app.addPrinter("embosser", uriFor(line.path()))) << app.log();
    const std::string state = "config/" + stateFileName;
    auto stateNames = [&](const std::string& printer) {
        auto deadline = std::chrono::steady_clock::now() + jobTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (app.dir().has(state) &&
                app.dir().read(state).find(" name=" + printer + " ") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    ASSERT_TRUE(stateNames("embosser"));

    // A save that truncated the file and wrote it again would lose the state: the page the
    // old state freed would take its first part, and the rest would not fit.
    disk.fill();
    const std::vector<std::string> added = {"second", "third", "fourth", "fifth", "sixth",
                                            "seventh", "eighth", "ninth", "tenth"};
    for (const std::string& printer : added) {
        ASSERT_TRUE(app.addPrinter(printer, uriFor(line.path()))) << app.log();
    }
    auto deadline = std::chrono::steady_clock::now() + jobTimeout;
    while (app.log().find("Cannot save the printers and jobs") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(app.log().find("Cannot save the printers and jobs"), std::string::npos) << app.log();
    ASSERT_TRUE(app.dir().has(state));
    const std::string kept = app.dir().read(state);
    EXPECT_NE(kept.find(" name=embosser "), std::string::npos) << kept;
    EXPECT_EQ(kept.size() >= 4 ? kept.substr(kept.size() - 4) : kept, "end\n") << kept;

    disk.makeRoom();
    EXPECT_TRUE(stateNames(added.back())) << app.log();
    app.stop(SIGKILL);
    ASSERT_TRUE(app.start()) << app.problem();
    const std::string printers = app.command({"printers"}).out;
    for (const std::string& printer : added) {
        EXPECT_NE(printers.find(printer), std::string::npos) << printer << "\n" << printers;
    }
    EXPECT_NE(printers.find("embosser"), std::string::npos) << printers;
}

TEST_F(PrinterApp, TheWebInterfaceAnswersAndNamesThePrinter) {
    HttpAnswer page = httpRequest(localhost, app.port(), "GET", "/");
    EXPECT_EQ(page.status, 200) << page.headers;
    EXPECT_TRUE(page.complete);
    EXPECT_NE(page.body.find("embosser"), std::string::npos);
    EXPECT_NE(page.body.find("VARNOK D2"), std::string::npos);
}

TEST_F(PrinterApp, RefusesToRunAsRoot) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can be refused";
    ProcessResult o = run(printerAppProgram, {"server"}, app.dir().path());
    EXPECT_EQ(o.exitStatus, 1);
    EXPECT_NE(o.err.find("not as root"), std::string::npos) << o.err;
}

// Pages that arrive as pictures are read as text and embossed as text is.

const std::vector<std::string> shownText = {
    "Dear reader,", "The cat and the dog sat on 12 mats.",
    "A blind student reads this page in Braille.",
    "Pictures become text before they are embossed.", "That is all."};

std::string linesOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// What reached the line from a picture of a text, against the print of the text itself: the
// header and the trailer as they are, the cells between them close, as recognition is not
// exact.
void expectCloseTo(const std::string& received, const std::string& expected, const Parts& text) {
    EXPECT_EQ(received.substr(0, text.header.size()), text.header) << report(received);
    EXPECT_EQ(received.size() >= text.trailer.size()
                  ? received.substr(received.size() - text.trailer.size())
                  : received,
              text.trailer)
        << report(received);
    EXPECT_GE(closeness(received, expected), 0.9)
        << "expected\n" << report(expected) << "received\n" << report(received);
}

// The pixels of a binary PGM that Ghostscript rendered, and their size.
std::string pgmPixels(const std::string& pgm, int& width, int& height) {
    std::istringstream header(pgm);
    std::string magic;
    int depth = 0;
    header >> magic >> width >> height >> depth;
    return pgm.substr(static_cast<std::size_t>(header.tellg()) + 1);
}

std::string deflated(const std::string& bytes) {
    uLongf length = compressBound(bytes.size());
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length,
              reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 6);
    out.resize(length);
    return out;
}

// A scan of an empty sheet: an even light grey, a little uneven, with a few specks of dust.
std::string emptySheetPixels(int width, int height) {
    std::string pixels(static_cast<std::size_t>(width) * height, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<std::size_t>(y) * width + x] = static_cast<char>(232 + (x * 7 + y * 13) % 9);
        }
    }
    for (int speck = 0; speck < 12; ++speck) {
        pixels[static_cast<std::size_t>(37 + speck * 31) * width + 23 + speck * 21] = 40;
    }
    return pixels;
}

TEST_F(PrinterApp, APictureOfATextIsEmbossedAsThatTextInEachPictureFormat) {
    const Parts text = translated(linesOf(shownText));
    for (const PictureFormat& format : pictureFormats) {
        SCOPED_TRACE(format.mimeType);
        ASSERT_EQ(renderPictures(app.dir(), textPages({shownText}), format.file, format.device), "");
        // A raster is streamed as it is printed: one copy, as the client renders it.
        const std::string type = format.mimeType;
        const int copies = type == "image/pwg-raster" || type == "image/urf" ? 1 : 2;
        int job = send(format.file, format.mimeType, copies);
        ASSERT_GT(job, 0) << app.log();
        std::string received = printed({job});
        SCOPED_TRACE("the job's message: " + jobState(job).second);
        expectCloseTo(received, textPrint(text, copies), text);
        EXPECT_EQ(jobState(job).first, "completed") << jobState(job).second;
    }
}

TEST_F(PrinterApp, APageReadWithLowConfidenceIsNamedInTheJobsMessageAndPrints) {
    // Two-point type: read, but barely.
    std::string tiny = textPages({shownText});
    tiny.replace(tiny.find("12 scalefont"), 12, "2 scalefont");
    ASSERT_EQ(renderPictures(app.dir(), tiny, "tiny.jpg", pictureFormats[0].device), "");
    int job = send("tiny.jpg", "image/jpeg");
    ASSERT_GT(job, 0);
    EXPECT_NE(printed({job}), "");
    const auto [state, message] = jobState(job);
    EXPECT_EQ(state, "completed");
    const std::string named = "Page 1 was read with low confidence (";
    EXPECT_EQ(message.substr(0, named.size()), named) << message;
    EXPECT_EQ(message.substr(message.size() - 3), " %)") << message;
}

TEST_F(PrinterApp, PicturesThatCannotBeReadFailTheirJobsAndTheServerPrintsOn) {
    ASSERT_EQ(renderPictures(app.dir(), textPages({shownText}), "page.jpg", pictureFormats[0].device), "");
    const std::string jpeg = app.dir().read("page.jpg");
    app.dir().write("half.jpg", jpeg.substr(0, jpeg.size() / 2));
    app.dir().write("huge.png", whitePng(30000, 30000));
    ASSERT_EQ(renderPictures(app.dir(), textPages({shownText}), "page.pwg", pictureFormats[2].device), "");
    std::string pwg = app.dir().read("page.pwg");
    // The header (after the 4-byte sync word) says 30,000 pixels by 30,000, with the bytes a
    // line to match; the lines that follow are A4's.
    for (std::size_t field : {4 + 372, 4 + 376, 4 + 392}) {
        const std::uint32_t lie = 30000;
        for (int b = 0; b < 4; ++b) pwg[field + b] = static_cast<char>(lie >> (24 - 8 * b));
    }
    app.dir().write("lying.pwg", pwg);
    app.dir().write("sheets.pdf", scannedPdf(500, 300, 424, emptySheetPixels(300, 424)));
    const std::string tooLarge =
        "Page 1 is too large to read: 30000 \u00d7 30000 pixels (at most 20000 a side and 80 "
        "million in all)";
    struct Case {
        const char* file;
        const char* format;
        std::string message;
    };
    const Case cases[] = {
        {"huge.png", "image/png", tooLarge},
        {"half.jpg", "image/jpeg", "Page 1 cannot be read: its picture is damaged or cut short"},
        {"lying.pwg", "image/pwg-raster", tooLarge},
        {"sheets.pdf", "application/pdf", "No text was found on page 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int job = send(c.file, c.format);
        ASSERT_GT(job, 0) << app.log();
        EXPECT_EQ(printed({job}), "");
        EXPECT_EQ(jobState(job), std::make_pair(std::string("aborted"), c.message)) << app.log();
        EXPECT_NE(shown(printerState(app, "embosser"), "printer-state"), std::nullopt);
    }
    EXPECT_EQ(listed(processesOf(app)), "");
    int next = send("letter.txt", "text/plain");
    ASSERT_GT(next, 0);
    std::string received = printed({next});
    EXPECT_TRUE(received == textPrint(translated(letter), 1)) << report(received);
}

// A raster that ends before its header's last line: PAPPL waits for the rest until the client
// gives up, and the job then fails with how much of the page came.
TEST_F(PrinterApp, ARasterCutShortFailsItsJobOnceTheClientGivesUp) {
    ASSERT_EQ(renderPictures(app.dir(), textPages({shownText}), "page.pwg", pictureFormats[2].device), "");
    const std::string pwg = app.dir().read("page.pwg");
    app.dir().write("short.pwg", pwg.substr(0, pwg.size() / 3));
    ProcessResult o = ipptool({"-T", "5", "-t", "-d", "user=alice", "-d", "format=image/pwg-raster",
                               "-d", "copies=1", "-f", "short.pwg", app.printerUri("embosser"),
                               ippTests + "/print-job.test"},
                              app.dir().path());
    EXPECT_NE(o.exitStatus, 0) << o.out;
    // The server's first job.
    std::pair<std::string, std::string> state;
    EXPECT_TRUE(waitUntil([&] { return finished((state = jobState(1)).first); }, std::chrono::seconds(60)));
    EXPECT_EQ(state.first, "aborted");
    const std::string cut = "Page 1 ends after ", whole = " of its 3508 lines";
    EXPECT_EQ(state.second.substr(0, cut.size()), cut) << state.second;
    EXPECT_EQ(state.second.substr(state.second.size() - whole.size()), whole) << state.second;
    std::string arrived;
    line.takeWaiting(arrived);
    EXPECT_EQ(arrived, "");
}

TEST_F(PrinterApp, ACancelEndsTheReadingOfPicturesAtOnce) {
    ASSERT_EQ(renderPictures(app.dir(), textPages({shownText}), "page.pgm", {"-sDEVICE=pgmraw"}), "");
    int width = 0, height = 0;
    const std::string pixels = pgmPixels(app.dir().read("page.pgm"), width, height);
    // Many pages to read: far more than the cancel takes to come.
    app.dir().write("book.pdf", scannedPdf(200, width, height, deflated(pixels), " /Filter /FlateDecode"));
    int job = send("book.pdf", "application/pdf");
    ASSERT_GT(job, 0);
    auto reading = [&] {
        for (const std::string& process : processesOf(app)) {
            if (process.find("tactwrap-recognize") != std::string::npos) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil(reading, std::chrono::seconds(60))) << app.log();
    cancel(job);
    EXPECT_TRUE(waitUntil([&] { return jobState(job).first == "canceled"; }, std::chrono::seconds(20)))
        << jobState(job).first << "\n" << app.log();
    EXPECT_TRUE(waitUntil([&] { return processesOf(app).empty(); }, std::chrono::seconds(20)))
        << listed(processesOf(app));
    std::string arrived;
    line.takeWaiting(arrived);
    EXPECT_EQ(arrived, "");
}

// Another computer's CUPS, with the application as a driverless printer.
class DriverlessQueue : public PrinterApp {
protected:
    void SetUp() override {
        PrinterApp::SetUp();
        if (HasFatalFailure()) return;
        if (!cups.running()) GTEST_SKIP() << "No private CUPS scheduler: " << cups.problem();
        ProcessResult added = cups.client(
            "lpadmin", {"-p", "remote", "-E", "-v", app.printerUri("embosser"), "-m", "everywhere"});
        ASSERT_EQ(added.exitStatus, 0) << added.out << added.err;
        // lpadmin returns while cupsd still makes the queue's PPD from the printer's answer; a
        // job sent meanwhile is taken as raw and cannot be printed. cupsd says when it is done.
        ASSERT_TRUE(waitUntil(
            [&] {
                return cups.errorLog().find("Printer \"remote\" is now available.") !=
                       std::string::npos;
            },
            jobTimeout))
            << cups.errorLog();
    }

    // Sends a job with lp; its id in the client's CUPS, 0 when lp did not take it.
    int lp(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"-d", "remote"});
        ProcessResult o = cups.client("lp", arguments);
        EXPECT_EQ(o.exitStatus, 0) << o.err;
        const std::string said = "request id is remote-";
        const std::size_t at = o.out.find(said);
        return at == std::string::npos ? 0 : std::atoi(o.out.c_str() + at + said.size());
    }

    // The client's CUPS says the job completed: neither aborted nor held with a message.
    void expectCompletedInCups(int job) const {
        const auto [state, message] = jobStateAt(cups.printerUri("remote"), job, cups.dir().path());
        EXPECT_EQ(state, "completed") << "job " << job << ": " << message << "\n"
                                      << cups.errorLog();
    }

    std::string printedThroughCups() {
        return receivedUntilDone([&] {
            return !cups.client("lpstat", {"-W", "not-completed", "-o", "remote"}).out.empty();
        });
    }

    CupsServer cups;
};

TEST_F(DriverlessQueue, TextAndPdfFromAnotherCupsArriveAsTheirText) {
    cups.dir().write("letter.txt", letter);
    cups.dir().write("letter.pdf", pdfShowing({"Dear reader,", "The cat sat on 12 mats."}));
    struct Case {
        std::vector<std::string> lpArguments;
        std::string text;  // what tactwrap must have been given
    };
    const Case cases[] = {
        // Sent as it is, naming no format: the printer's default, plain text.
        {{"-o", "raw", cups.dir() / "letter.txt"}, letter},
        // The client's CUPS makes a PDF of the text with texttopdf, in a font that numbers its
        // glyphs; the application gives that font its letters back.
        {{cups.dir() / "letter.txt"}, letter},
        // The client's CUPS sends a PDF as a PDF; the application takes its text out.
        {{cups.dir() / "letter.pdf"}, "Dear reader,\nThe cat sat on 12 mats.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpArguments.back());
        const int job = lp(c.lpArguments);
        std::string received = printedThroughCups();
        std::string expected = textPrint(translated(c.text), 1);
        EXPECT_TRUE(received == expected) << received.size() << " bytes, expected "
                                          << expected.size() << "\n"
                                          << report(received) << cups.errorLog();
        expectCompletedInCups(job);
    }
}

// The sides asked of the client's CUPS reach the embosser, which lays the pages out on them;
// a job that asks for none has the printer's default, one side.
TEST_F(DriverlessQueue, TheSidesAskedOfAnotherCupsAreEmbossed) {
    cups.dir().write("three-pages.txt", threePagesOfText());
    struct Case {
        std::vector<std::string> lpOptions;
        const char* sides;   // as the virtual embosser names the header's
        const char* sheets;  // the copy's pages on sheets
    };
    const Case cases[] = {
        {{"-o", "sides=two-sided-long-edge"}, "both sides of the paper (ds)", "4 pages on 2 sheets"},
        {{}, "one side of the paper (recto)", "3 pages on 3 sheets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides);
        std::vector<std::string> arguments = c.lpOptions;
        arguments.push_back(cups.dir() / "three-pages.txt");
        const int job = lp(arguments);
        ASSERT_GT(job, 0);
        const Reception reception = receive(printedThroughCups(), pauseCommand);
        EXPECT_EQ(reception.problems, 0) << reception.report;
        EXPECT_NE(reception.report.find(std::string("; ") + c.sides + "\n"), std::string::npos)
            << reception.report;
        EXPECT_NE(reception.report.find(std::string("copy 1: ") + c.sheets + ", "),
                  std::string::npos)
            << reception.report;
        expectCompletedInCups(job);
    }
}

TEST_F(DriverlessQueue, AJpegFromAnotherCupsArrivesAsItsText) {
    ASSERT_EQ(renderPictures(cups.dir(), textPages({shownText}), "page.jpg", pictureFormats[0].device), "");
    const int job = lp({cups.dir() / "page.jpg"});
    std::string received = printedThroughCups();
    const Parts text = translated(linesOf(shownText));
    expectCloseTo(received, textPrint(text, 1), text);
    expectCompletedInCups(job);
}

}  // namespace
