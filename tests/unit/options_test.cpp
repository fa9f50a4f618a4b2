/*
 * Runs parseOptions over argument lists and checks where each argument ends up: in the settings,
 * among the input files, in the list handed on to the translator, or in more than one of these.
 * The parse helper starts from default settings and gathers all results in one Parsed. Arguments
 * are taken from left to right, so a later option can override an earlier one, and a bad number
 * ends the parsing with the earlier results kept.
 */
#include <gtest/gtest.h>

#include "recording_console.h"
#include "settings/options.h"

namespace {

using Args = std::vector<std::string>;

struct Parsed {
    TCommandline settings;
    Args passThrough;
    OptionsOutcome outcome;
    RecordingConsole console;
};

// The last parameter lets a test try both path rules on one platform; without it the rule of the
// platform being built for applies.
Parsed parse(const Args& arguments,
             bool fullPathsBeginWithSlash = platform::fullPathsBeginWithSlash) {
    Parsed p;
    p.outcome = parseOptions(arguments, p.settings, p.passThrough, p.console,
                             fullPathsBeginWithSlash);
    return p;
}

TEST(Options, InterpretedOptionsAreNotHandedOn) {
    Parsed p = parse({"/H", "/X:3", "/RAW", "/BATCH", "/DEBUG:0", "/PAUSE:0", "/COM2:9600"});
    EXPECT_EQ(p.outcome.status, SettingsStatus::ok);
    EXPECT_TRUE(p.settings.help);
    EXPECT_EQ(p.settings.copies, 3);
    EXPECT_EQ(p.settings.mode, "COM");
    EXPECT_TRUE(p.settings.debug) << "the value of /DEBUG is never looked at";
    EXPECT_FALSE(p.settings.pause);
    EXPECT_EQ(p.settings.port, "com2");
    EXPECT_EQ(p.passThrough, Args{});
    EXPECT_EQ(p.console.stderrText, "");
}

TEST(Options, EverythingElseGoesToTheTranslatorInOrderAsTyped) {
    // Just /H asks for help here, so "/?", "/HELP" and "-h" go on and leave the help setting off.
    // A leading '-' does not mark one of our options either, which is why "-X:2" leaves copies at
    // 1. /FILE does both: it sets tempFile and mode and is still handed on. File names are kept
    // out of the list.
    Parsed p = parse({"a.txt", "/?", "/HELP", "-h", "/CPL:32", "@other.ini", "/FILE:C:\\out.brl",
                      "/Ds", "b.txt", "-X:2"});
    EXPECT_EQ(p.passThrough,
              (Args{"/?", "/HELP", "-h", "/CPL:32", "@other.ini", "/FILE:C:\\out.brl", "/Ds", "-X:2"}));
    EXPECT_FALSE(p.settings.help);
    EXPECT_EQ(p.settings.copies, 1);
    EXPECT_EQ(p.settings.tempFile, "C:\\out.brl");
    EXPECT_EQ(p.settings.mode, "tactform");
    EXPECT_EQ(p.settings.fileCount, 2);
    EXPECT_EQ(p.settings.files[0], "a.txt");
    EXPECT_EQ(p.settings.files[1], "b.txt");
}

// Where full paths begin with '/' (POSIX), an argument that does is a file when it is none of
// our options and holds a second '/' with no ':' before it. On Windows every one is an option.
TEST(Options, SlashArgumentsThatLookLikeFullPathsAreFilesWhereFullPathsBeginWithSlash) {
    const std::pair<const char*, bool> cases[] = {
        {"/srv/braille/letter.txt", true},
        {"/home/ana/my letter.txt", true},
        {"//server/share/a.txt", true},
        {"/srv/a:b.txt", true},  // a ':' past the second '/' is part of a name
        {"/x/copies.txt", true},  // the keys /x and /raw are whole keys, not prefixes
        {"/RAW/doc.brl", true},
        {"/TAB:/usr/share/liblouis/tables/de-g1.ctb", false},
        {"/DS", false},
        {"/CPL:32", false},
        {"/letter.txt", false},  // no second '/'
        {"/mnt:x/a.txt", false},
    };
    for (const auto& [argument, isFile] : cases) {
        // The "/X:2" behind the argument shows that parsing goes on after it, whichever way it was
        // taken. With the path rule on, "/srv/a:b.txt" is a file because its second '/' comes
        // before the ':', while in "/mnt:x/a.txt" the ':' comes first.
        Parsed posix = parse({argument, "/X:2"}, true);
        EXPECT_EQ(posix.outcome.status, SettingsStatus::ok) << argument;
        EXPECT_EQ(posix.settings.copies, 2) << argument;
        EXPECT_EQ(posix.settings.fileCount, isFile ? 1 : 0) << argument;
        EXPECT_EQ(posix.settings.files[0], isFile ? argument : "") << argument;
        EXPECT_EQ(posix.passThrough, isFile ? Args{} : Args{argument}) << argument;

        // With the rule off, the same arguments all go to the translator, even those that look
        // like paths.
        Parsed windows = parse({argument, "/X:2"}, false);
        EXPECT_EQ(windows.settings.fileCount, 0) << argument;
        EXPECT_EQ(windows.passThrough, Args{argument}) << argument;
    }

    // Our own options come first: any key that begins with /com is the serial option.
    Parsed serial = parse({"/com1/letter.txt"}, true);
    // There is no ':' in the argument, so the baud rate is an empty text and its conversion fails.
    // By then the port has been set from the first five characters after the slash.
    EXPECT_EQ(serial.outcome.status, SettingsStatus::invalidNumber);
    EXPECT_EQ(serial.settings.port, "com1/");
    EXPECT_EQ(serial.settings.fileCount, 0);
}

TEST(Options, KeysAreMatchedInLowerCase) {
    EXPECT_TRUE(parse({"/h"}).settings.help);
    EXPECT_EQ(parse({"/raw:0"}).settings.mode, "COM");
    EXPECT_EQ(parse({"/x:4"}).settings.copies, 4);
    EXPECT_EQ(parse({"/File:Out.BRL"}).settings.tempFile, "Out.BRL") << "the value keeps its case";
}

TEST(Options, LastModeOptionWins) {
    Parsed rawThenFile = parse({"/RAW", "/FILE:x"});
    EXPECT_EQ(rawThenFile.settings.mode, "tactform");
    Parsed fileThenRaw = parse({"/FILE:x", "/RAW"});
    EXPECT_EQ(fileThenRaw.settings.mode, "COM");
    // The file name stays set although /RAW has changed the mode, so tempFile alone does not tell
    // which mode is in force.
    EXPECT_EQ(fileThenRaw.settings.tempFile, "x");
}

TEST(Options, PauseIsOnOnlyForExactlyOne) {
    const std::pair<const char*, bool> cases[] = {
        {"/PAUSE", true}, {"/PAUSE:1", true}, {"/PAUSE:0", false}, {"/PAUSE:2", false},
        {"/PAUSE:-1", false}, {"/pause:$1", true},
    };
    for (const auto& [option, on] : cases) {
        TCommandline s;
        // Starting from the opposite value proves that the option itself sets pause. The rule
        // differs from the configuration file, where pause=2 switches it on; here 2 switches it
        // off.
        s.pause = !on;
        Args none;
        RecordingConsole console;
        parseOptions({option}, s, none, console);
        EXPECT_EQ(s.pause, on) << option;
    }
}

TEST(Options, SerialPortFieldsAndDefaults) {
    struct Case {
        const char* option;
        const char* port;
        int32_t baud;
        int wordLength;
        int stopBits;
        int32_t parity;
    };
    const Case cases[] = {
        {"/COM1:19200,7,1,E", "com1", 19200, 7, 1, 2},
        {"/COM2:9600", "com2", 9600, 8, 0, 0},
        {"/COM3:2400,7", "com3", 2400, 7, 0, 0},
        {"/COM4:4800,8,2", "com4", 4800, 8, 2, 0},
        {"/COM1:9600,8,1,o", "com1", 9600, 8, 1, 1},
        {"/COM1:9600,8,1,N,extra", "com1", 9600, 8, 1, 0},
        {"/COM1:9600,8,1,", "com1", 9600, 8, 1, 2},
        {"/COM1:9600,8,1,none", "com1", 9600, 8, 1, 2},
        {"/COM1:9600,264", "com1", 9600, 8, 0, 0},
        {"/COM1:9600,-1,300", "com1", 9600, -1, 44, 0},
        {"/COMPORT:9600", "compo", 9600, 8, 0, 0},
        {"/com9:$4B00", "com9", 19200, 8, 0, 0},
    };
    // The port is the key without its slash, in lower case and cut to five characters, so COMPORT
    // gives "compo". Fields left out give word length 8, stop bits 0 and parity 0. Word length and
    // stop bits keep the low byte: 264 becomes 8 and 300 becomes 44. For parity, n is 0, o is 1
    // and other text is 2, even an empty field after the last comma. A fifth field is ignored.
    for (const Case& c : cases) {
        Parsed p = parse({c.option});
        EXPECT_EQ(p.outcome.status, SettingsStatus::ok) << c.option;
        EXPECT_EQ(p.settings.port, c.port) << c.option;
        EXPECT_EQ(p.settings.baudRate, c.baud) << c.option;
        EXPECT_EQ(p.settings.wordLength, c.wordLength) << c.option;
        EXPECT_EQ(p.settings.stopBits, c.stopBits) << c.option;
        EXPECT_EQ(p.settings.parity, c.parity) << c.option;
        EXPECT_EQ(p.passThrough, Args{}) << c.option;
    }
}

TEST(Options, InvalidNumberNamesTheTextAndTheOptionAndStops) {
    const std::pair<const char*, const char*> cases[] = {
        {"/X:abc", "ERROR: Invalid number \"abc\" in option /X:abc\n"},
        {"/X", "ERROR: Invalid number \"\" in option /X\n"},
        {"/X:3 ", "ERROR: Invalid number \"3 \" in option /X:3 \n"},
        {"/PAUSE:yes", "ERROR: Invalid number \"yes\" in option /PAUSE:yes\n"},
        {"/COM1", "ERROR: Invalid number \"\" in option /COM1\n"},
        {"/COM1:fast", "ERROR: Invalid number \"fast\" in option /COM1:fast\n"},
        {"/COM1:9600,seven", "ERROR: Invalid number \"seven\" in option /COM1:9600,seven\n"},
        {"/COM1:9600,8,,N", "ERROR: Invalid number \"\" in option /COM1:9600,8,,N\n"},
    };
    for (const auto& [option, message] : cases) {
        // The file before the bad option is counted and the one after it is not. An empty stop
        // bits field, as in "9600,8,,N", is an error, although leaving the field out altogether is
        // allowed.
        Parsed p = parse({"a.txt", option, "b.txt", "/CPL:3"});
        EXPECT_EQ(p.outcome.status, SettingsStatus::invalidNumber) << option;
        EXPECT_EQ(p.console.stderrText, message);
        EXPECT_EQ(p.settings.fileCount, 1) << "nothing after the bad option is taken";
    }
    // Fields are converted one after the other: the port and earlier fields are already set.
    Parsed partial = parse({"/COM3:2400,x"});
    EXPECT_EQ(partial.settings.port, "com3");
    EXPECT_EQ(partial.settings.baudRate, 2400);
}

TEST(Options, EmptyArgumentsAreSkipped) {
    // An empty argument is neither a file nor something for the translator, so it does not use up
    // one of the file places.
    Parsed p = parse({"", "a.txt", "", "/CPL:3", ""});
    EXPECT_EQ(p.settings.fileCount, 1);
    EXPECT_EQ(p.passThrough, Args{"/CPL:3"});
    EXPECT_FALSE(p.outcome.filesDropped);
}

TEST(Options, FilesPastThe32ndAreReportedOnceEachAndDropped) {
    Args arguments;
    // Of the 34 names, f33 and f34 find no place, and each causes one message. The surplus does
    // not stop the parsing: the status is not an error, and filesDropped is what tells the caller.
    for (int i = 1; i <= 34; ++i) arguments.push_back("f" + std::to_string(i) + ".txt");
    arguments.push_back("/CPL:3");
    Parsed p = parse(arguments);
    EXPECT_EQ(p.settings.fileCount, 32);
    EXPECT_EQ(p.settings.files[31], "f32.txt");
    EXPECT_TRUE(p.outcome.filesDropped);
    EXPECT_EQ(p.console.stderrText,
              "Too many input files! Only the first 32will be printed!\n"
              "Too many input files! Only the first 32will be printed!\n");
    EXPECT_EQ(p.passThrough, Args{"/CPL:3"}) << "options after the surplus still count";

    // The range ends before f33, so this list fills the last place, index 31, without going over
    // the limit.
    Parsed exactly32 = parse(Args(arguments.begin(), arguments.begin() + 32));
    EXPECT_FALSE(exactly32.outcome.filesDropped);
    EXPECT_EQ(exactly32.console.stderrText, "");
}

}  // namespace
