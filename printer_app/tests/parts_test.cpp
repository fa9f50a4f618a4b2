// The printer application's own decisions: which device and settings a URI names, which
// formats it takes and which tactwrap runs print them, which serial devices it offers, which
// of tactwrap's lines say how far a job has come and how the job and the pages word it, the
// text it takes out of a PDF, whose turn it is on each line, and which settings an
// administrator may save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "device/embosser_device.h"
#include "driver/copy_line.h"
#include "job/copy_message.h"
#include "queue/line_order.h"
#include "pdf/pdf_text.h"
#include "device/printer_settings.h"
#include "support/hand_made_pdf.h"
#include "support/pty.h"
#include "support/tool_process.h"
#include "job/tactwrap_runs.h"
#include "temp_dir.h"

namespace {

using Runs = std::vector<std::vector<std::string>>;

TEST(PrinterAppParts, DeviceUriNamesTheDeviceAndTheSettingsFile) {
    struct Case {
        const char* uri;
        const char* device;  // nullptr: not a URI of ours
        const char* settings;
    };
    const Case cases[] = {
        {"tactwrap:/dev/ttyUSB0", "/dev/ttyUSB0", ""},
        {"tactwrap:/dev/ttyS1?config=/srv/braille/d2.ini", "/dev/ttyS1", "/srv/braille/d2.ini"},
        {"tactwrap:/dev/ttyUSB0?config=", nullptr, nullptr},
        {"tactwrap:/dev/ttyUSB0?config=d2.ini", nullptr, nullptr},
        {"tactwrap:/dev/ttyUSB0?baud=9600", nullptr, nullptr},
        {"tactwrap:ttyUSB0", nullptr, nullptr},
        {"tactwrap:", nullptr, nullptr},
        {"tactwrap:/", nullptr, nullptr},
        {"tactwrapx:/dev/ttyUSB0", nullptr, nullptr},
        {"serial:/dev/ttyUSB0", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        std::optional<DeviceUri> target = parseDeviceUri(c.uri);
        ASSERT_EQ(target.has_value(), c.device != nullptr);
        if (!target) continue;
        EXPECT_EQ(target->device, c.device);
        EXPECT_EQ(target->settingsFile, c.settings);
        // What discovery and the add page make of a device reads back as it.
        if (target->settingsFile.empty()) {
            EXPECT_EQ(embosserDeviceUri(target->device), c.uri);
        }
    }
}

// A value is saved only as the configuration reader would take it back from the file.
TEST(PrinterAppParts, SettingsAreCheckedAsTheConfigurationReaderReadsThem) {
    struct Case {
        const char* key;
        const char* value;
        const char* problem;  // part of what is said; nullptr: good
    };
    const std::string tooLong(300, '1');
    const Case cases[] = {
        {"pausecommand", "27,80", nullptr},
        {"pausecommand", "", nullptr},  // left out: the default
        {"reset", "27,64,0,27,82", nullptr},
        {"baudrate", "1920", nullptr},
        {"baudrate", "fast", "Invalid number: \"fast\""},
        {"baudrate", "300000000", "Number too large"},
        {"baudrate", "-300000000", "Number too small"},
        {"parity", "odd", "Invalid number"},
        {"wordlength", "8", nullptr},
        {"wordlength", "8 bits", "Invalid number"},
        {"pause", "0", nullptr},
        // What the file cannot hold as written: a comment, a second line, a line too long.
        {"pausecommand", "27;80", "cannot hold"},
        {"pausecommand", "27,80\r\nbaudrate=1", "cannot hold"},
        {"reset", tooLong.c_str(), "cannot hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::optional<std::string> problem = settingProblem(c.key, c.value);
        ASSERT_EQ(problem.has_value(), c.problem != nullptr) << problem.value_or("");
        if (problem) {
            EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        }
    }
}

TEST(PrinterAppParts, EachFormatGetsItsTactwrapRuns) {
    EXPECT_EQ(documentKind("text/plain"), DocumentKind::text);
    EXPECT_EQ(documentKind("application/pdf"), DocumentKind::pdf);
    EXPECT_EQ(documentKind("application/vnd.tactwrap.embosser"), DocumentKind::embosserFile);
    EXPECT_EQ(documentKind("application/vnd.cups-brf"), DocumentKind::plainBraille);
    EXPECT_EQ(documentKind("image/jpeg"), DocumentKind::pictures);
    EXPECT_EQ(documentKind("image/png"), DocumentKind::pictures);
    // Raster reaches the driver's raster callbacks, not a filter.
    for (const char* other : {"", "application/octet-stream", "image/pwg-raster", "image/urf",
                              "text/plain;charset=utf-8", "application/vnd.cups-raw"}) {
        EXPECT_FALSE(documentKind(other).has_value()) << other;
    }

    const std::vector<std::string> extra{"@port.ini"};
    struct Case {
        DocumentKind kind;
        int copies;
        Runs runs;
        bool copyPerRun;
    };
    const Case cases[] = {
        {DocumentKind::text, 3, {{"doc", "/X:3", "@port.ini"}}, false},
        {DocumentKind::pdf, 2, {{"doc", "/X:2", "@port.ini"}}, false},
        {DocumentKind::pictures, 2, {{"doc", "/X:2", "@port.ini"}}, false},
        {DocumentKind::embosserFile, 2, {{"doc", "/RAW", "/X:2", "@port.ini"}}, false},
        // Whole copies one by one, and no pause command after the last.
        {DocumentKind::plainBraille, 3,
         {{"doc", "/RAW", "/X:1", "@port.ini"},
          {"doc", "/RAW", "/X:1", "@port.ini"},
          {"doc", "/RAW", "/X:1", "/PAUSE:0", "@port.ini"}},
         true},
        {DocumentKind::plainBraille, 1, {{"doc", "/RAW", "/X:1", "/PAUSE:0", "@port.ini"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << ", " << c.copies << " copies");
        TactwrapRuns plan = tactwrapRuns(c.kind, c.copies, "doc", extra);
        EXPECT_EQ(plan.runs, c.runs);
        EXPECT_EQ(plan.copyPerRun, c.copyPerRun);
    }
}

// The copy under way is the job's message in tactwrap's own words, whether tactwrap counts the
// copies (its line passed on) or the application does, and the pages read it back.
TEST(PrinterAppParts, TheCopyUnderWayIsTheJobsMessageAndThePagesReadItBack) {
    EXPECT_EQ(copyMessage(2, 3), "Copy 2 of 3");
    struct Case {
        const char* what;
        std::string message;
        const char* shown;
    };
    const Case cases[] = {
        {"counted by the application", copyMessage(2, 3), "Printing copy 2 of 3 of letter 7.txt"},
        {"counted by tactwrap", copyProgress("* Copy 10 of 12...").value_or(""),
         "Printing copy 10 of 12 of letter 7.txt"},
        {"no message", "", "Printing letter 7.txt"},
        {"a message of another kind", "Stopped during copy 2 of 3", "Printing letter 7.txt"},
        {"more after the copy", "Copy 2 of 3 failed", "Printing letter 7.txt"},
        {"the word alone", "Copyright 2025", "Printing letter 7.txt"},
        {"one number", "Copy 2", "Printing letter 7.txt"},
        {"a number written otherwise", "Copy 02 of 3", "Printing letter 7.txt"},
        {"a number too large", "Copy 99999999999 of 3", "Printing letter 7.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printingText(c.message, "letter 7.txt"), c.shown);
    }
}

TEST(PrinterAppParts, DiscoveryListsUsbAndAcmDevicesAndTheSerialPortsThatAnswer) {
    TempDir dev;
    Pty wired;
    for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "tty1", "sda", "console"}) {
        dev.write(name, "");
    }
    // A node for a port with no hardware behind it is not a terminal.
    ASSERT_EQ(symlink(wired.path().c_str(), (dev / "ttyS1").c_str()), 0);
    EXPECT_EQ(serialDevices(dev.path()),
              (std::vector<std::string>{dev / "ttyACM0", dev / "ttyS1", dev / "ttyUSB0",
                                        dev / "ttyUSB1"}));
    EXPECT_TRUE(serialDevices(dev / "missing").empty());
}

// Another computer's CUPS makes a PDF of the text sent to a driverless queue with texttopdf,
// which draws it in an embedded TrueType font by glyph number, with no table of letters.
TEST(PrinterAppParts, TheTextOfAPdfThatTexttopdfMadeIsTheTextItWasMadeOf) {
    const std::string texttopdf = "/usr/lib/cups/filter/texttopdf";
    if (access(texttopdf.c_str(), X_OK) != 0) {
        GTEST_SKIP() << texttopdf << " is not installed (Debian: cups-filters)";
    }
    TempDir dir;
    const std::string text = "Dear reader,\n\nThe caf\u00e9 sat on 12 mats.\n";
    dir.write("letter.txt", text);
    // As CUPS runs it: job, user, title, copies, options, file.
    ProcessResult made = run(texttopdf, {"1", "user", "letter", "1", "", dir / "letter.txt"},
                             dir.path(), {{"CHARSET", "utf-8"}});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    dir.write("letter.pdf", made.out);
    EXPECT_EQ(writePdfText(dir / "letter.pdf", dir / "letter.text", dir / "pictures"), std::nullopt);
    EXPECT_EQ(dir.read("letter.text"), text);
    EXPECT_EQ(dir.read("pictures"), "");
}

TEST(PrinterAppParts, APdfWithUnmappedGlyphsGivesNoText) {
    struct Case {
        const char* what;
        std::string pdf;
    };
    const Case cases[] = {
        {"no embedded font", glyphNumberedPdf("")},
        {"an embedded font that is none", glyphNumberedPdf(" /FontFile2 8 0 R")},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("document.pdf", c.pdf);
        EXPECT_EQ(writePdfText(dir / "document.pdf", dir / "document.text", dir / "pictures"),
                  std::optional<std::string>("its font Mono has no map from its glyphs to "
                                             "characters (no ToUnicode CMap and no usable "
                                             "embedded font)"));
    }
    // A page without text is a picture of its text, for the recognition to read.
    dir.write("document.pdf", handMadePdf("0 0 0 rg 72 72 200 100 re f\n",
                                          {"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}));
    EXPECT_EQ(writePdfText(dir / "document.pdf", dir / "document.text", dir / "pictures"), std::nullopt);
    EXPECT_EQ(dir.read("document.text"), "");
    EXPECT_EQ(dir.read("pictures"), "1 0\n");
}

TEST(PrinterAppParts, AStartedJobTakesItsLineOnlyInItsTurn) {
    const LineClaim job{5, 1};  // accepted fifth, on printer 1
    struct Case {
        const char* what;
        LineView line;
        bool mayTake;
    };
    const Case cases[] = {
        {"a free line and nobody before it", {}, true},
        {"a job prints on the line", {true, {}, {}}, false},
        {"a job accepted before it waits for the line", {false, {{3, 2}}, {}}, false},
        {"only later jobs wait for the line", {false, {{7, 2}}, {{9, 3}}}, true},
        {"a job accepted before it is pending on another printer", {false, {}, {{2, 2}}}, false},
        // Its own printer starts it after this one: waiting for it would wait for ever.
        {"a job accepted before it is pending on its own printer", {false, {}, {{2, 1}}}, true},
        // That printer is busy with a job that waits for the line itself, which comes after
        // this one: the pending job cannot start before it.
        {"the earlier pending job's printer waits for the line too",
         {false, {{8, 2}}, {{2, 2}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mayTakeLine(c.line, job), c.mayTake);
    }
}

}  // namespace
