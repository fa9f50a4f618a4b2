/*
 * Checks how ini text becomes TCommandline settings, which texts stop the reading and what is
 * printed then. Many tests go through readText, which puts the text in a temporary file, runs
 * readConfigStream on it and hands back settings, status and console output together. Others call
 * the parts directly: forEachConfigEntry for the splitting into lines, pauseValue, countResetItems
 * and resetItems for single values, and readConfigFile for opening by name. A bad line stops the
 * reading but leaves what earlier lines set, so several tests place a port line before or after it
 * as a marker.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "recording_console.h"
#include "settings/config_reader.h"
#include "temporary_text_file.h"

namespace {

struct Read {
    TCommandline settings;
    SettingsStatus status;
    RecordingConsole console;
};

// start is taken by value and becomes the result's settings, so a field the text does not touch
// keeps what the caller put there.
Read readText(const std::string& text, TCommandline start = {}) {
    Read r{start, SettingsStatus::ok, {}};
    auto in = temporaryTextFile(text);
    if (!in) {
        ADD_FAILURE() << "no temporary file";
        return r;
    }
    // "test.ini" is only the name given to the reader for its messages; the expected error texts
    // below contain it.
    r.status = readConfigStream(in.get(), "test.ini", r.settings, r.console);
    return r;
}

TEST(ConfigReader, EachKeySetsItsField) {
    Read r = readText(
        "[tactform]\n"
        "Port = 3 ; second port\n"
        "BaudRate=960\n"
        "parity=2\n"
        "wordlength=7\n"
        "pause=0\n"
        "debug=ON\n"
        "copies=-4\n"
        "reset=27,64,0,1,2\n"
        "pausecommand = 27,80,\n");
    EXPECT_EQ(r.status, SettingsStatus::ok);
    // The comment from ';' on and the blanks around the value are gone before COM is put in front.
    EXPECT_EQ(r.settings.port, "COM3");
    // The value is multiplied by ten: 960 in the file gives 9600.
    EXPECT_EQ(r.settings.baudRate, 9600);
    EXPECT_EQ(r.settings.parity, 2);
    EXPECT_EQ(r.settings.wordLength, 7);
    EXPECT_FALSE(r.settings.pause);
    EXPECT_TRUE(r.settings.debug);
    EXPECT_EQ(r.settings.copies, -4);
    EXPECT_EQ(r.settings.resetCount, 5);
    // One comma at the end is dropped, so "27,80," is kept as "27,80".
    EXPECT_EQ(r.settings.pauseCommand, "27,80");
    EXPECT_EQ(r.console.stdoutText, "");
    EXPECT_EQ(r.console.stderrText, "");
}

TEST(ConfigReader, ValueRules) {
    struct Case {
        const char* line;
        bool (*check)(const TCommandline&);
    };
    // These values make a change visible: an empty pause has to switch false to true, debug=yes
    // has to switch true to false, and a parity outside the range has to leave the 1 alone.
    TCommandline start;
    start.pause = false;
    start.debug = true;
    start.parity = 1;
    start.pauseCommand = "27,80";
    // Worked values: wordlength 264 is 256 + 8 and keeps only the 8; $F0 is 240, times ten 2400;
    // 214748364 times ten is 2147483640, the last multiple of ten that fits in int32_t. "27,80,,"
    // loses one comma, not both. After "port=" everything counts as the name, so "port==2" gives
    // "COM=2".
    const Case cases[] = {
        {"parity=5", [](const TCommandline& s) { return s.parity == 1; }},
        {"parity=-1", [](const TCommandline& s) { return s.parity == 1; }},
        {"parity=0", [](const TCommandline& s) { return s.parity == 0; }},
        {"pause=", [](const TCommandline& s) { return s.pause; }},
        {"pause=2", [](const TCommandline& s) { return s.pause; }},
        {"debug=yes", [](const TCommandline& s) { return !s.debug; }},
        {"debug=On", [](const TCommandline& s) { return s.debug; }},
        {"pausecommand=", [](const TCommandline& s) { return s.pauseCommand.empty(); }},
        {"pausecommand=27,80", [](const TCommandline& s) { return s.pauseCommand == "27,80"; }},
        {"pausecommand=27,80,,", [](const TCommandline& s) { return s.pauseCommand == "27,80,"; }},
        {"wordlength=264", [](const TCommandline& s) { return s.wordLength == 8; }},
        {"port=x y", [](const TCommandline& s) { return s.port == "COMx y"; }},
        {"baudrate=$F0", [](const TCommandline& s) { return s.baudRate == 2400; }},
        {"baudrate=214748364", [](const TCommandline& s) { return s.baudRate == 2147483640; }},
        {"baudrate=-214748364", [](const TCommandline& s) { return s.baudRate == -2147483640; }},
        // Comments, lines without '=', unknown keys and section headers change nothing.
        {";port=2", [](const TCommandline& s) { return s.port == "COM1"; }},
        {"port", [](const TCommandline& s) { return s.port == "COM1"; }},
        {"ports=2", [](const TCommandline& s) { return s.port == "COM1"; }},
        {"[port=2]", [](const TCommandline& s) { return s.port == "COM1"; }},
        {"copies;=2", [](const TCommandline& s) { return s.copies == 1; }},
        // The key is the text before the first '='.
        {"port==2", [](const TCommandline& s) { return s.port == "COM=2"; }},
    };
    for (const Case& c : cases) {
        Read r = readText(c.line, start);
        // A number out of range, such as parity=5, is passed over without an error; only text that
        // is no number gives another status.
        EXPECT_EQ(r.status, SettingsStatus::ok) << c.line;
        EXPECT_TRUE(c.check(r.settings)) << c.line;
    }
}

// The settings page shows the switch as the reader takes it: "00" is off, as "0" is.
TEST(ConfigReader, PauseValueIsOnForEveryNumberButZero) {
    // std::nullopt stands for text that is not a number, which is different from off. An empty
    // value counts as on.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"", true},     {"1", true},      {"2", true},  {"$10", true}, {"0", false},
        {"00", false},  {"0x0", false},   {"$0", false}, {"on", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& [value, on] : cases) EXPECT_EQ(pauseValue(value), on) << '"' << value << '"';
}

TEST(ConfigReader, NulEndsTheTextOfItsLine) {
    // The length is given because a std::string made from the bare literal would end at the first
    // NUL. The 20 takes in the literal's own closing NUL, which forms a last line without text.
    Read r = readText(std::string("port=2\0 7\ncopies=3\n", 20));
    EXPECT_EQ(r.settings.port, "COM2");
    EXPECT_EQ(r.settings.copies, 3);
}

TEST(ConfigReader, CarriageReturnsAreDroppedAndCtrlZEndsTheFile) {
    // The CR in the middle of the third value shows that CRs are dropped anywhere, not just before
    // an LF.
    Read crlf = readText("port=2\r\ncopies=3\r\npausecommand=27,\r80\r\n");
    EXPECT_EQ(crlf.settings.port, "COM2");
    EXPECT_EQ(crlf.settings.copies, 3);
    EXPECT_EQ(crlf.settings.pauseCommand, "27,80");

    // The literal is split because "\x1a4" would be read as one hexadecimal escape. The text
    // before the Ctrl-Z still counts as a line, so copies becomes 3, neither 34 nor 9.
    Read ctrlZ = readText("port=2\ncopies=3\x1a" "4\ncopies=9\n");
    EXPECT_EQ(ctrlZ.status, SettingsStatus::ok);
    EXPECT_EQ(ctrlZ.settings.copies, 3);
}

TEST(ConfigReader, LastLineWithoutLineEndCounts) {
    EXPECT_EQ(readText("copies=1\ncopies=5").settings.copies, 5);
}

TEST(ConfigReader, LineOf255CharactersIsTheLongestAccepted) {
    std::string key = "copies=";
    // 7 characters of key, 247 blanks and the digit make 255; the blanks are trimmed from the
    // value, which leaves 7.
    std::string longest = key + std::string(255 - key.size() - 1, ' ') + "7";
    ASSERT_EQ(longest.size(), 255u);
    Read ok = readText(longest + "\nport=2\n");
    EXPECT_EQ(ok.status, SettingsStatus::ok);
    EXPECT_EQ(ok.settings.copies, 7);
    EXPECT_EQ(ok.settings.port, "COM2");

    // One more character stops the reading, even with its LF right behind it; earlier lines
    // stay applied and later ones are not read. CRs do not count towards the length.
    for (const std::string& tooLong :
         {" " + longest + "\n", " " + longest, std::string(1000, 'x')}) {
        Read r = readText("port=4\n" + tooLong + "\ncopies=9\n");
        EXPECT_EQ(r.status, SettingsStatus::unreadable);
        EXPECT_EQ(r.settings.port, "COM4");
        // 1 is the default: neither the 7 in the overlong line nor the 9 after it is applied.
        EXPECT_EQ(r.settings.copies, 1);
        EXPECT_EQ(r.console.stdoutText, "Configuration file seems fishy. Skipped reading!\n");
        EXPECT_EQ(r.console.stderrText, "");
    }
    // 356 characters stand before the LF here, but 255 remain without the 101 CRs.
    Read withCrs = readText(std::string(100, '\r') + longest + "\r\n");
    EXPECT_EQ(withCrs.status, SettingsStatus::ok);
}

TEST(ConfigReader, ResetItemCount) {
    const std::pair<const char*, int32_t> cases[] = {
        {"27,64,0", 3}, {"27,64,", 2}, {",27,64", 2}, {"27", 1},     {"", 0},
        {",", 0},       {",,", 0},     {" 27 , 64 ", 2}, {",27,", 1}, {"27,64,0,1,2", 5},
    };
    for (const auto& [value, count] : cases) EXPECT_EQ(countResetItems(value), count) << value;
    EXPECT_EQ(readText("reset=").settings.resetCount, 0);
}

TEST(ConfigReader, ResetItemsAreTheTextsBetweenTheCommas) {
    using Items = std::vector<std::string_view>;
    // Blanks and tabs at the ends of the whole value go first, then the commas that are left at
    // its ends. Blanks within an item stay, as in " 64 ".
    EXPECT_EQ(resetItems(" ,27, 64 ,0,\t"), (Items{"27", " 64 ", "0"}));
    // An empty text between two commas is an item of its own, so this value counts three.
    EXPECT_EQ(resetItems("27,,0"), (Items{"27", "", "0"}));
    EXPECT_EQ(resetItems(","), Items{});
}

TEST(ConfigReader, EntriesAreHandedOnWithLowercasedKeyTrimmedValueAndLineNumber) {
    auto in = temporaryTextFile(
        "[Section]\r\n  Pause Command = 27, 80 ; comment\n\nReset=\nend=1\nlast=2\n");
    ASSERT_TRUE(in);
    std::vector<std::string> seen;
    RecordingConsole console;
    // Section headers and blank lines are not handed on but are counted, so the entries carry line
    // numbers 2, 4 and 5. A key with an empty value is handed on.
    SettingsStatus status = forEachConfigEntry(
        in.get(),
        [&](std::string_view key, std::string_view value, int lineNumber) {
            seen.push_back(std::to_string(lineNumber) + ":" + std::string(key) + "=" +
                           std::string(value));
            // The entry is recorded before the status is returned, so "end" is in the list and
            // "last" is not.
            return key == "end" ? SettingsStatus::invalidNumber : SettingsStatus::ok;
        },
        console);
    EXPECT_EQ(status, SettingsStatus::invalidNumber) << "the handler's status stops the reading";
    EXPECT_EQ(seen, (std::vector<std::string>{"2:pause command=27, 80", "4:reset=", "5:end=1"}));
    // forEachConfigEntry prints nothing of its own when the handler returns a failure.
    EXPECT_EQ(console.stdoutText + console.stderrText, "");
}

TEST(ConfigReader, InvalidNumberNamesTextKeyFileAndLineAndStops) {
    // Messages quote the trimmed value and the lowercased key. The baud rate limits follow from
    // the factor ten: 214748365 would become 2147483650, above the int32_t maximum 2147483647.
    const std::pair<const char*, const char*> cases[] = {
        {"copies=two", "ERROR: Invalid number \"two\" for key copies in test.ini line 3\n"},
        {"BaudRate = 19200x", "ERROR: Invalid number \"19200x\" for key baudrate in test.ini line 3\n"},
        {"baudrate=214748365", "ERROR: Number too large \"214748365\" for key baudrate in test.ini line 3\n"},
        {"baudrate=-214748365", "ERROR: Number too small \"-214748365\" for key baudrate in test.ini line 3\n"},
        {"parity=", "ERROR: Invalid number \"\" for key parity in test.ini line 3\n"},
        {"wordlength=8.0", "ERROR: Invalid number \"8.0\" for key wordlength in test.ini line 3\n"},
        {"pause=on", "ERROR: Invalid number \"on\" for key pause in test.ini line 3\n"},
        {"copies=", "ERROR: Invalid number \"\" for key copies in test.ini line 3\n"},
    };
    for (const auto& [line, message] : cases) {
        // The port line and a blank line come first, which makes the tested line number 3.
        Read r = readText(std::string("port=2\r\n\n") + line + "\nport=5\n");
        EXPECT_EQ(r.status, SettingsStatus::invalidNumber) << line;
        EXPECT_EQ(r.console.stderrText, message);
        EXPECT_EQ(r.settings.port, "COM2") << "nothing after the bad line is read";
    }
}

TEST(ConfigReader, MissingFileIsReportedAndChangesNothing) {
    TCommandline settings;
    RecordingConsole console;
    EXPECT_EQ(readConfigFile("no-such-dir/none.ini", settings, console), SettingsStatus::unreadable);
    // An overlong line gives the same status, but its message goes to stdout; this one goes to
    // stderr.
    EXPECT_EQ(console.stderrText, "ERROR: Cannot open configuration file no-such-dir/none.ini\n");
    EXPECT_EQ(console.stdoutText, "");
    EXPECT_EQ(settings.port, "COM1");
}

TEST(ConfigReader, DirectoryIsReportedAsAFileThatCannotBeOpened) {
    const char* name = "config_reader_test.d";
    std::filesystem::create_directories(name);
    TCommandline settings;
    RecordingConsole console;
    // On Linux, fopen for reading succeeds on a directory and only the read fails, yet the message
    // must be the one for a missing file.
    EXPECT_EQ(readConfigFile(name, settings, console), SettingsStatus::unreadable);
    EXPECT_EQ(console.stderrText, "ERROR: Cannot open configuration file config_reader_test.d\n");
    EXPECT_EQ(console.stdoutText, "");
}

TEST(ConfigReader, ReadsAFileFromDiskInBinaryMode) {
    const char* name = "config_reader_test.ini";
    {
        // Binary mode keeps Windows from turning each LF into CR LF. The inner block closes the
        // stream, so the bytes are on disk before the reader opens the file.
        std::ofstream f(name, std::ios::binary);
        f << "copies=3\r\nport=2\r\n\x1a" "copies=9\r\n";
    }
    TCommandline settings;
    RecordingConsole console;
    EXPECT_EQ(readConfigFile(name, settings, console), SettingsStatus::ok);
    std::remove(name);
    EXPECT_EQ(settings.copies, 3);
    EXPECT_EQ(settings.port, "COM2");
    EXPECT_EQ(console.stderrText, "");
}

}  // namespace
