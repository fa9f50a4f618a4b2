// The printer application's own decisions: which device and settings a URI names, which
// formats it takes and which tactwrap runs print them, which serial devices it offers, which
// of tactwrap's lines say how far a job has come and how the job and the pages word it, the
// text it takes out of a PDF, whose turn it is on each line, which settings an administrator
// may save, and what the state file keeps: which printers are paused, and every byte of a name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "braille/braille_tables.h"
#include "device/embosser_device.h"
#include "driver/copy_line.h"
#include "job/copy_message.h"
#include "pappl/command_line.h"
#include "queue/line_order.h"
#include "pdf/pdf_text.h"
#include "state/folders.h"
#include "state/state_file.h"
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
        // The Braille: an installed table, by its file or its name, and what the paper holds.
        {"brailletable", "de-g0.utb", nullptr},
        {"brailletable", "/usr/share/liblouis/tables/de-g0.utb", nullptr},
        {"brailletable", "/etc/passwd", "No Braille table of this name is installed"},
        {"brailletable", "de-g9.utb", "No Braille table of this name is installed"},
        {"cellsperline", "32", nullptr},
        {"cellsperline", "45", nullptr},
        {"cellsperline", "46", "At most 45 cells fit on a line: the embosser's paper is 11 inches"},
        {"cellsperline", "0", "at least 1 cell"},
        {"cellsperline", "thirty", "Give a whole number of cells, such as 40: \"thirty\""},
        {"cellsperline", "-3", "whole number"},
        {"cellsperline", "0x20", "whole number"},
        {"cellsperline", "99999999999", "whole number"},
        {"linesperpage", "29", nullptr},
        {"linesperpage", "30", "At most 29 lines fit on a page: the embosser's paper is 11.5 inches"},
        {"linesperpage", "2.5", "Give a whole number of lines, such as 25"},
        // The sides the printer offers, by their IPP keywords.
        {"sides", "one-sided", nullptr},
        {"sides", "two-sided-long-edge", nullptr},
        {"sides", "two-sided-short-edge", "Choose one side or both sides of the paper"},
        {"sides", "Both sides of the paper", "Choose one side or both sides of the paper"},
    };
    BrailleTables tables;
    PrinterSettings settings(tables);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::optional<std::string> problem = settings.problem(c.key, c.value);
        ASSERT_EQ(problem.has_value(), c.problem != nullptr) << problem.value_or("");
        if (problem) {
            EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        }
    }
}

// tactwrap sends copies one right after the other when pause is on and no pause command is set,
// as its configuration reader takes the two keys.
TEST(PrinterAppParts, ThePagesSayWhenCopiesFollowEachOtherWithNoPause) {
    struct Case {
        const char* what;
        SettingValues values;
        bool withoutPause;
    };
    const Case cases[] = {
        {"nothing set: pause on, no command", {}, true},
        {"a pause command", {{"pausecommand", "27,80"}}, false},
        {"a pause command with its trailing comma",
         {{"pause", "1"}, {"pausecommand", "27,80,"}},
         false},
        {"only the trailing comma", {{"pausecommand", ","}}, true},
        {"pause off", {{"pause", "0"}}, false},
        {"pause off, written 00", {{"pause", "00"}}, false},
        {"pause on by any other number", {{"pause", "2"}, {"pausecommand", ""}}, true},
        {"pause on by an empty value", {{"pause", ""}}, true},
        {"the Braille does not matter",
         {{"brailletable", "de-g0.utb"}, {"cellsperline", "32"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> said = copiesWithoutPause(c.values);
        ASSERT_EQ(said.has_value(), c.withoutPause) << said.value_or("");
        if (said) {
            EXPECT_EQ(*said, "Pause between copies is on, but no pause command is set: copies "
                             "follow each other with no pause.");
        }
    }
}

// liblouis's tables as people name them, and the table a new embosser starts with.
TEST(PrinterAppParts, BrailleTablesAreOfferedByTheirNames) {
    const std::map<std::pair<std::string, std::string>, std::string> metadata{
        {{"/t/de-g0.utb", "index-name"}, "German, uncontracted"},
        {{"/t/de-g0.utb", "direction"}, "forward"},
        {{"/t/back.utb", "index-name"}, "Reading back"},
        {{"/t/back.utb", "direction"}, "backward"},
        {{"/t/da-1.ctb", "index-name"}, "Danish, contracted"},
        {{"/t/da-2.ctb", "index-name"}, "Danish, contracted"},
        {{"/t/both.utb", "index-name"}, "Arabic, uncontracted"},
        {{"/t/both.utb", "direction"}, "both"},
    };
    const TableInfo info = [&](const std::string& file, const char* key) -> std::optional<std::string> {
        auto found = metadata.find({file, key});
        if (found == metadata.end()) return std::nullopt;
        return found->second;
    };
    // A file without an index name (an include) is not offered; the default always is.
    const std::vector<BrailleTable> offered =
        offeredTables({"/t/de-g0.utb", "/t/back.utb", "/t/include.cti", "/t/da-1.ctb",
                       "/t/da-2.ctb", "/t/both.utb"},
                      info);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"/t/both.utb", "Arabic, uncontracted"},
        {"/t/da-1.ctb", "Danish, contracted (da-1.ctb)"},
        {"/t/da-2.ctb", "Danish, contracted (da-2.ctb)"},
        {defaultBrailleTable, "English, U.S., contracted"},
        {"/t/de-g0.utb", "German, uncontracted"},
    };
    ASSERT_EQ(offered.size(), expected.size());
    for (std::size_t i = 0; i < offered.size(); ++i) {
        EXPECT_EQ(offered[i].file, expected[i].first);
        EXPECT_EQ(offered[i].label, expected[i].second);
    }

    // The installed ones, from liblouis's own metadata.
    BrailleTables tables;
    ASSERT_TRUE(tables.installedTable("de-g0.utb").has_value());
    EXPECT_EQ(tables.installedTable("de-g0.utb")->label, "German, uncontracted");
    ASSERT_TRUE(tables.installedTable(defaultBrailleTable).has_value());
    EXPECT_EQ(tables.installedTable(defaultBrailleTable)->label.rfind("English, U.S., contracted", 0),
              0u);
    EXPECT_FALSE(tables.installedTable("").has_value());

    struct Case {
        const char* locale;
        std::vector<std::string> queries;  // what liblouis is asked, in order
        std::string table;
    };
    const std::string de = "language:de type:literary";
    const Case cases[] = {
        {"", {}, defaultBrailleTable},
        {"C.UTF-8", {}, defaultBrailleTable},
        {"POSIX", {}, defaultBrailleTable},
        {"en_US.UTF-8", {}, defaultBrailleTable},
        {"en", {}, defaultBrailleTable},
        // A region liblouis has a table for, one it has none for, and no region.
        {"de_CH.UTF-8", {de + " region:de-CH"}, "de-ch.ctb"},
        {"de_AT.UTF-8@euro", {de + " region:de-AT", de}, "de.ctb"},
        {"de", {de}, "de.ctb"},
        {"en_GB.UTF-8", {"language:en type:literary region:en-GB"}, "en-gb.ctb"},
        // A language it has no table for.
        {"xx_YY.UTF-8", {"language:xx type:literary region:xx-YY", "language:xx type:literary"},
         defaultBrailleTable},
    };
    // liblouis, with tables for German, Swiss German and British English.
    const std::map<std::string, std::string> best{{de, "de.ctb"},
                                                  {de + " region:de-CH", "de-ch.ctb"},
                                                  {"language:en type:literary region:en-GB", "en-gb.ctb"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        std::vector<std::string> asked;
        const std::string table = tableForLocale(c.locale, [&](const std::string& query) {
            asked.push_back(query);
            auto found = best.find(query);
            return found == best.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
        EXPECT_EQ(asked, c.queries);
        EXPECT_EQ(table, c.table);
    }
}

// The Braille reaches the translator as its options, the defaults where nothing was chosen; the
// sides are always named, so that no default of the translator's own decides them.
TEST(PrinterAppParts, TheBrailleChoiceBecomesTheTranslatorsOptions) {
    BrailleTables tables;
    PrinterSettings settings(tables);
    const std::string serverDefault = tables.serverDefault();
    const std::vector<std::string> defaults{"/TAB:" + serverDefault, "/CPL:40", "/LPP:25",
                                            "/RECTO"};
    struct Case {
        SettingValues values;
        std::vector<std::string> options;
    };
    std::vector<Case> cases{
        {{}, defaults},
        {{{"brailletable", "/x/de-g0.utb"}, {"cellsperline", "32"}, {"linesperpage", ""}},
         {"/TAB:/x/de-g0.utb", "/CPL:32", "/LPP:25", "/RECTO"}},
        {{{"sides", "two-sided-long-edge"}, {"linesperpage", "20"}},
         {"/TAB:" + serverDefault, "/CPL:40", "/LPP:20", "/DS"}},
        {{{"sides", "one-sided"}}, defaults},
        // Sides the printer does not offer, as a damaged file may hold them, are no choice.
        {{{"sides", "two-sided-short-edge"}}, defaults},
        {{{"sides", ""}}, defaults},
    };
    // A damaged file's counts, which the printer's page shows the table of, are no choice.
    for (const char* damaged : {"x", "99999999999", "0", "9999", "-3"}) {
        cases.push_back({{{"cellsperline", damaged}, {"linesperpage", damaged}}, defaults});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(translatorOptions(settings.brailleChoice(c.values)), c.options);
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
    const std::vector<std::string> braille{"/TAB:de-g0.utb", "/CPL:32", "/LPP:20"};
    struct Case {
        DocumentKind kind;
        int copies;
        Runs runs;
        bool copyPerRun;
    };
    const Case cases[] = {
        // What is translated gets the Braille; what is Braille already does not.
        {DocumentKind::text, 3, {{"doc", "/X:3", "/TAB:de-g0.utb", "/CPL:32", "/LPP:20", "@port.ini"}}, false},
        {DocumentKind::pdf, 2, {{"doc", "/X:2", "/TAB:de-g0.utb", "/CPL:32", "/LPP:20", "@port.ini"}}, false},
        {DocumentKind::pictures, 2, {{"doc", "/X:2", "/TAB:de-g0.utb", "/CPL:32", "/LPP:20", "@port.ini"}}, false},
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
        TactwrapRuns plan = tactwrapRuns(c.kind, c.copies, "doc", extra, braille);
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

// Which system a sub-command gets, and whether root is refused, follows from these.
TEST(PrinterAppParts, TheCommandLineNamesItsSubCommandPastOptionsAndTheirValues) {
    struct Case {
        std::vector<std::string> arguments;
        const char* subCommand;
        bool helpOrVersion;
    };
    const Case cases[] = {
        {{}, "", false},
        {{"drivers"}, "drivers", false},
        {{"-o", "log-level=debug", "drivers"}, "drivers", false},
        {{"-d", "server", "drivers"}, "drivers", false},
        {{"-a", "cancel"}, "cancel", false},
        {{"submit", "-d", "embosser", "letter.txt"}, "submit", false},
        {{"--", "drivers", "server"}, "server", false},
        {{"--help"}, "", true},
        {{"server", "--version"}, "server", true},
        {{"-o", "--help", "server"}, "server", false},
        {{"--", "--version"}, "", false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = readCommandLine(c.arguments);
        EXPECT_EQ(line.subCommand, c.subCommand);
        EXPECT_EQ(line.helpOrVersion, c.helpOrVersion);
    }
}

// A line that is not there is named at once, whatever was noted of it before; one that is there
// is left to the job that opens it, and so is anything but the line.
TEST(PrinterAppParts, AMissingSerialLineIsItsPrintersProblemForAsLongAsItIsMissing) {
    TempDir dev;
    Pty line;
    dev.write("file", "");
    dev.write("locked", "");
    ASSERT_EQ(chmod((dev / "locked").c_str(), 0), 0);
    ASSERT_EQ(symlink(line.path().c_str(), (dev / "by-id-present").c_str()), 0);
    ASSERT_EQ(symlink((dev / "unplugged").c_str(), (dev / "by-id-unplugged").c_str()), 0);
    struct Case {
        std::string device;
        bool missing;
    };
    const Case cases[] = {
        {line.path(), false},
        {dev / "locked", false},  // there, but not for us: a job says so when it tries
        {dev / "by-id-present", false},
        {dev / "ttyUSB7", true},
        {dev / "by-id-unplugged", true},
        {dev / "file/ttyUSB0", true},
        {dev / "no-folder/ttyUSB0", true},
    };
    EmbosserDevices devices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const std::optional<std::string> said = missingLine(c.device);
        EXPECT_EQ(said, c.missing ? std::optional<std::string>("The serial line " + c.device +
                                                               " does not exist")
                                  : std::nullopt);
        // What a job noted of the line gives way to its absence, and shows while it is there.
        const std::string uri = embosserDeviceUri(c.device);
        devices.noteProblem(uri, {PAPPL_PREASON_OTHER, "Printing on " + c.device + " failed"});
        const std::optional<DeviceProblem> problem = devices.problem(uri);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->message, said.value_or("Printing on " + c.device + " failed"));
        EXPECT_EQ(problem->reason, c.missing ? PAPPL_PREASON_OFFLINE : PAPPL_PREASON_OTHER);
    }
    // A URI that is not ours has only what was noted of it.
    EXPECT_FALSE(devices.problem("serial:" + (dev / "ttyUSB7")));
    // Plugged in, the line is no longer missing.
    const std::string uri = embosserDeviceUri(dev / "ttyUSB7");
    dev.write("ttyUSB7", "");
    const std::optional<DeviceProblem> plugged = devices.problem(uri);
    EXPECT_EQ(plugged ? plugged->message : "", "Printing on " + (dev / "ttyUSB7") + " failed");
}

// The state, the server's lock, the password and the default spool all live in the one
// configuration folder: $XDG_CONFIG_HOME when it is set, else ~/.config.
TEST(PrinterAppParts, TheApplicationsFilesLiveInItsConfigurationFolder) {
    TempDir dir;
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    struct Case {
        std::optional<std::string> xdgConfigHome, home;
        std::string folder;  // empty: none
    };
    const Case cases[] = {
        {dir / "config", dir / "home", dir / "config"},
        {std::string(), dir / "home", dir / "home/.config"},
        {std::nullopt, dir / "home", dir / "home/.config"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        for (const auto& [name, value] : {std::pair{"XDG_CONFIG_HOME", c.xdgConfigHome},
                                          std::pair{"HOME", c.home}}) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
        EXPECT_EQ(configurationFolder(), c.folder);
        EXPECT_EQ(defaultSpoolFolder("app"), c.folder.empty() ? "" : c.folder + "/app.d");
        if (!c.folder.empty()) {
            EXPECT_EQ(stateFilePath("app"), c.folder + "/app.state");
            EXPECT_EQ(serverLockPath("app"), c.folder + "/app.state.lock");
            EXPECT_EQ(adminPasswordPath("app"), c.folder + "/app.state.password");
        }
    }
    for (const Saved& s : saved) {
        if (s.value) {
            setenv(s.name, s.value->c_str(), 1);
        } else {
            unsetenv(s.name);
        }
    }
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

TEST(PrinterAppParts, TheStateFileKeepsWhichPrintersAnAdministratorPaused) {
    SavedState state;
    state.printers = {{1, "paused", "varnok_d2", "", "tactwrap:/dev/ttyS0", "", 4, {}, true},
                      {2, "printing", "varnok_d2", "", "tactwrap:/dev/ttyS1", "", 1, {}, false}};
    struct Case {
        const char* what;
        std::string text;
        std::vector<bool> paused;
    };
    const Case cases[] = {
        {"as it is written", stateText(state), {true, false}},
        // Written before pauses were kept: no printer is paused.
        {"without the key",
         "tactwrap-printer-app state 1\n"
         "system next-printer-id=3 default-printer-id=1\n"
         "printer id=1 name=paused driver=varnok_d2 device-uri=tactwrap:/dev/ttyS0 next-job-id=4\n"
         "printer id=2 name=printing driver=varnok_d2 device-uri=tactwrap:/dev/ttyS1\n"
         "end\n",
         {false, false}},
        {"with a value other than 0", "tactwrap-printer-app state 1\n"
         "printer id=1 name=paused driver=varnok_d2 paused=2\nend\n", {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        std::optional<SavedState> read = parseState(c.text, &why);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(why, "");
        std::vector<bool> paused;
        for (const SavedPrinter& printer : read->printers) paused.push_back(printer.paused);
        EXPECT_EQ(paused, c.paused) << c.text;
    }
}

// Every byte a client may put in a name comes back from the state file as it was: none of them
// ends a word or a line, and the escape itself is escaped.
TEST(PrinterAppParts, TheStateFileGivesBackEveryByteOfANameAsItWas) {
    std::string everyByte;
    for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
    const std::pair<const char*, std::string> names[] = {
        {"every byte value", everyByte},
        {"a percent sign", "%"},
        {"an equals sign", "="},
        {"a space", " "},
        {"a DEL", "\x7f"},
        {"a line end", "\n"},
        {"an escape written out", "%41"},
    };
    for (const auto& [what, name] : names) {
        SCOPED_TRACE(what);
        SavedState state;
        state.printers = {{1, "embosser", "varnok_d2", "", "tactwrap:/dev/ttyS0", "", 2, {}, false}};
        SavedJob job;
        job.printer = 1;
        job.id = 1;
        job.name = name;
        job.user = name;
        job.document = name;
        job.format = "text/plain";
        state.jobs = {job};
        const std::string text = stateText(state);
        std::string why;
        std::optional<SavedState> read = parseState(text, &why);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(why, "") << text;
        ASSERT_EQ(read->jobs.size(), 1u) << text;
        EXPECT_EQ(read->jobs[0].name, name) << text;
        EXPECT_EQ(read->jobs[0].user, name) << text;
        EXPECT_EQ(read->jobs[0].document, name) << text;
    }
}

}  // namespace
