// Faults around the real program: siblings that are missing or break, configuration files and
// command lines that are odd or huge, standard streams that are closed or cannot be written.
// Each case still checks both streams, the exit status, every child run and which files are
// left, so no failure passes as success and no user file is lost. POSIX only: the cases rely
// on signals, file modes, /dev/full and the limits of a Linux command line.
#include "e2e_case.h"
#include "e2e_expect.h"

namespace {

const Files::value_type doc{"doc.brl", "raw"};
const Files::value_type letter{"a.txt", "text"};
// What each child says it was started with (RECORDER_REPORT_INHERITED).
const std::string inheritedWell = "SIGPIPE default, fd 0 open, fd 1 open, fd 2 open\n";

// The port sender's arguments with the line settings of the configuration given.
Args senderWithLine(const std::string& baud, const std::string& data, const std::string& footer) {
    return {"{bin}RAREDE.EXE", "PORT=COM1", "BAUD=" + baud,    "PARITY=NONE",
            "DATA=" + data,    "XON=ON",    "COPIES=1",        "DEBUG=OFF",
            "TRIM=0,0",        "doc.brl",   "FOOTER=" + footer};
}

void addSiblingCases(std::vector<E2ECase>& cases) {
    // A translator that cannot run leaves no output; a stale temporary file must not pass
    // for it, and must not outlive the run.
    for (auto [state, name] : {std::pair{Sibling::missing, "TranslatorMissing"},
                               std::pair{Sibling::notExecutable, "TranslatorNotExecutable"}}) {
        cases.push_back({
            .name = name,
            .args = {"a.txt"},
            .files = {plainIni, letter, {tempFile, "stale"}},
            .out = banner,
            .err = notPrinted("a.txt"),
            .exitStatus = 1,
            .remaining = {"a.txt", "tactform.ini"},
            .translatorFile = state,
        });
    }
    for (auto [state, name] : {std::pair{Sibling::missing, "SenderMissing"},
                               std::pair{Sibling::notExecutable, "SenderNotExecutable"}}) {
        cases.push_back({
            .name = name,
            .args = {"a.txt", "/X:2"},
            .files = {plainIni, letter},
            .out = banner + "Printing a.txt:\n* Copy 1 of 2...\n" + printingFailed +
                   "* Copy 2 of 2...\n" + printingFailed,
            .exitStatus = 1,
            .runs = {translator("a.txt")},
            .remaining = {"a.txt", "tactform.ini"},
            .senderFile = state,
        });
    }

    cases.push_back({
        .name = "TranslatorKilledBySignal",
        .args = {"a.txt"},
        .files = {plainIni, letter, {tempFile, "stale"}},
        .environment = {{"RECORDER_TRANSLATOR_SIGNAL", "9"}},
        .out = banner,
        .err = notPrinted("a.txt"),
        .exitStatus = 1,
        .runs = {translator("a.txt")},
        .remaining = {"a.txt", "tactform.ini"},
    });

    cases.push_back({
        .name = "SenderKilledBySignal",
        .args = {"a.txt", "/X:2"},
        .files = {plainIni, letter},
        .environment = {{"RECORDER_SENDER_SIGNAL", "9"}},
        .out = banner + "Printing a.txt:\n* Copy 1 of 2...\n" + printingFailed +
               "* Copy 2 of 2...\n" + printingFailed,
        .exitStatus = 1,
        .runs = {translator("a.txt"), sender("0,7", tempFile, "27,80"),
                 sender("727,0", tempFile, "")},
        .remaining = {"a.txt", "tactform.ini"},
    });

    // The status byte is signed: 255 is -1, and 256 arrives as 0.
    for (auto [status, failed] :
         {std::pair{"1", false}, std::pair{"255", true}, std::pair{"256", false}}) {
        cases.push_back({
            .name = std::string("SenderStatus") + status,
            .args = {"/RAW", "doc.brl"},
            .files = {plainIni, doc},
            .environment = {{"RECORDER_SENDER_STATUS", status}},
            .out = banner + printing("doc.brl", 1) + (failed ? printingFailed : ""),
            .exitStatus = failed ? 1 : 0,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        });
    }

    // Only the output file tells whether the translator worked, never its status.
    cases.push_back({
        .name = "TranslatorStatusIsNotLookedAt",
        .args = {"a.txt"},
        .files = {plainIni, letter},
        .environment = {{"RECORDER_TRANSLATOR_STATUS", "255"}},
        .out = banner + printing("a.txt", 1),
        .exitStatus = 0,
        .runs = {translator("a.txt"), sender("0,0", tempFile, "")},
        .remaining = {"a.txt", "tactform.ini"},
    });
}

void addConfigurationCases(std::vector<E2ECase>& cases) {
    const Args rawDoc{"/RAW", "doc.brl"};
    const Args bothFiles{"doc.brl", "tactform.ini"};
    const std::string printed = banner + printing("doc.brl", 1);
    const std::vector<Args> sentWithPause{sender("0,0", "doc.brl", "27,80")};
    const std::vector<Args> sentWithoutPause{sender("0,0", "doc.brl", "")};

    cases.push_back({
        .name = "EmptyConfigurationFile",
        .args = rawDoc,
        .files = {{"tactform.ini", ""}, doc},
        .out = pauseWarning + printed,
        .exitStatus = 0,
        .runs = sentWithoutPause,
        .remaining = bothFiles,
    });
    cases.push_back({
        .name = "ConfigurationOfNulBytesOnly",
        .args = rawDoc,
        .files = {{"tactform.ini", std::string(1000, '\0')}, doc},
        .out = fishy + pauseWarning + printed,
        .exitStatus = 0,
        .runs = sentWithoutPause,
        .remaining = bothFiles,
    });

    // Every byte value from 255 down: Ctrl-Z (26) ends the file, and the one line before it
    // holds an "=" under a key that is no key of ours.
    std::string junk;
    for (int c = 255; c >= 0; --c) junk.push_back(static_cast<char>(c));
    cases.push_back({
        .name = "BinaryJunkAsConfigurationFile",
        .args = {"@junk.bin", "/RAW", "doc.brl"},
        .files = {plainIni, doc, {"junk.bin", junk}},
        .out = printed,
        .exitStatus = 0,
        .runs = sentWithPause,
        .remaining = {"doc.brl", "junk.bin", "tactform.ini"},
    });

    E2ECase longLine{
        .name = "TenMegabyteLine",
        .args = rawDoc,
        .files = {doc},
        .out = fishy + printed,
        .exitStatus = 0,
        .runs = sentWithPause,
        .remaining = bothFiles,
    };
    longLine.largeFiles = {{"tactform.ini", [] {
                                return "pausecommand=27,80\n" + std::string(10 << 20, 'x') +
                                       "\ncopies=5\n";
                            }}};
    cases.push_back(longLine);

    E2ECase manyLines{
        .name = "MillionShortLines",
        .args = rawDoc,
        .files = {doc},
        .out = banner + printing("doc.brl", 2),
        .exitStatus = 0,
        .runs = {sender("0,7", "doc.brl", "27,80"), sender("727,0", "doc.brl", "27,80")},
        .remaining = bothFiles,
    };
    manyLines.largeFiles = {{"tactform.ini", [] {
                                 std::string lines = "pausecommand=27,80\n";
                                 for (int i = 0; i < 1000000; ++i) lines += "copies=2\n";
                                 return lines;
                             }}};
    cases.push_back(manyLines);

    // The last values that convert: wordlength keeps its low 8 bits; /X:1 keeps the run short.
    cases.push_back({
        .name = "ValuesAtTheUpperLimits",
        .args = {"/RAW", "doc.brl", "/X:1"},
        .files = {{"tactform.ini",
                   "baudrate=214748364\nwordlength=2147483647\nparity=2147483647\n"
                   "copies=2147483647\npause=0x7FFFFFFF\npausecommand=27\n"},
                  doc},
        .out = printed,
        .exitStatus = 0,
        .runs = {senderWithLine("2147483640", "-1", "27")},
        .remaining = bothFiles,
    });
    cases.push_back({
        .name = "ValuesAtTheLowerLimits",
        .args = {"/RAW", "doc.brl", "/X:1"},
        .files = {{"tactform.ini",
                   "baudrate=-214748364\nwordlength=-2147483648\nparity=-2147483648\n"
                   "copies=-2147483648\npause=0x80000000\npausecommand=27\n"},
                  doc},
        .out = printed,
        .exitStatus = 0,
        .runs = {senderWithLine("-2147483640", "0", "27")},
        .remaining = bothFiles,
    });

    // One past a limit ends the run before anything runs or is deleted. A baud rate is a
    // number that fits, in tens of baud, whose rate does not.
    struct PastLimit {
        const char* name;
        const char* line;  // key=value
        const char* problem = "Invalid number";
    };
    for (auto [name, line, problem] :
         {PastLimit{"BaudrateOnePastTheTop", "baudrate=214748365", "Number too large"},
          PastLimit{"BaudrateOnePastTheBottom", "baudrate=-214748365", "Number too small"},
          PastLimit{"CopiesOnePastTheTop", "copies=2147483648"},
          PastLimit{"CopiesOnePastTheBottom", "copies=-2147483649"},
          PastLimit{"WordlengthWithNineHexDigits", "wordlength=0x100000000"},
          PastLimit{"ParityOnePastTheTop", "parity=2147483648"},
          PastLimit{"PauseOnePastTheBottom", "pause=-2147483649"}}) {
        std::string text = line;
        std::size_t equals = text.find('=');
        cases.push_back({
            .name = name,
            .args = rawDoc,
            .files = {{"tactform.ini", text + "\n"}, doc, {tempFile, "kept"}},
            .err = "ERROR: " + std::string(problem) + " \"" + text.substr(equals + 1) +
                   "\" for key " + text.substr(0, equals) + " in tactform.ini line 1\n",
            .exitStatus = 2,
            .remaining = {tempFile, "doc.brl", "tactform.ini"},
        });
    }
    for (const PastLimit& past : {PastLimit{"CopiesOptionOnePastTheTop", "/X:2147483648"},
                                  PastLimit{"BaudOptionOnePastTheBottom", "/COM1:-2147483649"},
                                  PastLimit{"PauseOptionWithNineHexDigits", "/PAUSE:0x100000000"}}) {
        std::string text = past.line;
        cases.push_back({
            .name = past.name,
            .args = {"/RAW", "doc.brl", text},
            .files = {plainIni, doc},
            .err = "ERROR: Invalid number \"" + text.substr(text.find(':') + 1) + "\" in option " +
                   text + "\n",
            .exitStatus = 2,
            .remaining = bothFiles,
        });
    }
}

void addCommandLineCases(std::vector<E2ECase>& cases) {
    Args tenThousand{"a.txt"};
    Args passed = manyTimes("/CPL:32", 9999);
    tenThousand.insert(tenThousand.end(), passed.begin(), passed.end());
    cases.push_back({
        .name = "TenThousandArguments",
        .args = tenThousand,
        .files = {plainIni, letter},
        .out = banner + printing("a.txt", 1),
        .exitStatus = 0,
        .runs = {translator("a.txt", passed), sender("0,0", tempFile, "")},
        .remaining = {"a.txt", "tactform.ini"},
    });

    // Linux refuses any one argument of 128 KiB or more, so 1 MB of arguments is eight of the
    // longest it allows, all handed on to the translator.
    const std::string longest = "/T:" + std::string(128 * 1024 - 4, 'x');
    Args megabyte = manyTimes(longest, 8);
    Args withFile = megabyte;
    withFile.insert(withFile.begin(), "a.txt");
    cases.push_back({
        .name = "OneMegabyteOfArguments",
        .args = withFile,
        .files = {plainIni, letter},
        .out = banner + printing("a.txt", 1),
        .exitStatus = 0,
        .runs = {translator("a.txt", megabyte), sender("0,0", tempFile, "")},
        .remaining = {"a.txt", "tactform.ini"},
    });

    const std::string longName(128 * 1024 - 1, 'n');
    cases.push_back({
        .name = "LongestArgumentAsAFileName",
        .args = {"/RAW", longName},
        .files = {plainIni},
        .out = banner,
        .err = notFound(longName),
        .exitStatus = 1,
        .remaining = {"tactform.ini"},
    });

    Args hundred = manyTimes("doc.brl", 100);
    hundred.insert(hundred.end(), {"/RAW", "/X:0"});
    std::string thirtyTwo;
    for (int i = 0; i < 32; ++i) thirtyTwo += banner + "Printing doc.brl:\n";
    std::string dropped;
    for (int i = 0; i < 68; ++i)
        dropped += "Too many input files! Only the first 32will be printed!\n";
    cases.push_back({
        .name = "HundredInputFiles",
        .args = hundred,
        .files = {plainIni, doc},
        .out = thirtyTwo,
        .err = dropped,
        .exitStatus = 1,
        .remaining = {"doc.brl", "tactform.ini"},
    });

    // Blanks, quotes and bytes that are not ASCII (nor UTF-8) reach the children unchanged.
    const std::string title = "/TITLE:\"Dear\" caf\xc3\xa9";
    const std::string odd = "\xff\xfe.txt";
    cases.push_back({
        .name = "BlanksQuotesAndNonAsciiBytes",
        .args = {"my letter.txt", title, odd},
        .files = {plainIni, {"my letter.txt", "1"}, {odd, "2"}},
        .out = banner + printing("my letter.txt", 1) + banner + printing(odd, 1),
        .exitStatus = 0,
        .runs = {translator("my letter.txt", {title}), sender("0,0", tempFile, ""),
                 translator(odd, {title}), sender("0,0", tempFile, "")},
        .remaining = {"my letter.txt", "tactform.ini", odd},
    });
}

void addOutputFileCases(std::vector<E2ECase>& cases) {
    // The translator cannot write a file where a directory stands: no success, and the
    // directory stays.
    cases.push_back({
        .name = "FileOptionNamingADirectory",
        .args = {"a.txt", "/FILE:out"},
        .files = {plainIni, letter},
        .out = banner,
        .err = notTranslated("a.txt"),
        .exitStatus = 1,
        .runs = {translator("a.txt", {"/FILE:out"}, "out")},
        .remaining = {"a.txt", "out", "tactform.ini"},
        .directories = {"out"},
    });

    cases.push_back({
        .name = "TemporaryFileNameTakenByADirectory",
        .args = {"a.txt"},
        .files = {plainIni, letter},
        .out = banner,
        .err = notPrinted("a.txt"),
        .exitStatus = 1,
        .runs = {translator("a.txt")},
        .remaining = {tempFile, "a.txt", "tactform.ini"},
        .directories = {tempFile},
    });

    cases.push_back({
        .name = "FileOptionInAMissingDirectory",
        .args = {"a.txt", "/FILE:none/out.brl"},
        .files = {plainIni, letter},
        .out = banner,
        .err = notTranslated("a.txt"),
        .exitStatus = 1,
        .runs = {translator("a.txt", {"/FILE:none/out.brl"}, "none/out.brl")},
        .remaining = {"a.txt", "tactform.ini"},
    });
}

void addStreamCases(std::vector<E2ECase>& cases) {
    const Files debugIni{{"tactform.ini", "debug=on\npause=0\n"}};
    cases.push_back({
        .name = "DebugModeWithStandardInputClosed",
        .args = {},
        .files = debugIni,
        .exitStatus = 0,
        .remaining = {"tactform.ini"},
        .stdinStream = Stream::closed,
    });
    cases.push_back({
        .name = "DebugModeWithStandardInputAtItsEnd",
        .args = {},
        .files = debugIni,
        .exitStatus = 0,
        .remaining = {"tactform.ini"},
    });

    // Standard output that cannot be written is said once on standard error. The children
    // still start with every standard stream open and with the default SIGPIPE, the
    // temporary file is still deleted, and the exit status still tells about the files.
    const std::vector<Args> twoCopies{translator("a.txt"), sender("0,7", tempFile, "27,80"),
                                      sender("727,0", tempFile, "")};
    for (auto [stream, name] : {std::pair{Stream::closed, "StandardOutputClosed"},
                                std::pair{Stream::fullDisk, "StandardOutputOnAFullDisk"},
                                std::pair{Stream::brokenPipe, "StandardOutputToABrokenPipe"}}) {
        cases.push_back({
            .name = name,
            .args = {"a.txt", "/X:2"},
            .files = {plainIni, letter},
            .environment = {{"RECORDER_REPORT_INHERITED", "1"}},
            .err = inheritedWell + cannotWrite + inheritedWell + inheritedWell,
            .exitStatus = 0,
            .runs = twoCopies,
            .remaining = {"a.txt", "tactform.ini"},
            .stdoutStream = stream,
        });
    }

    cases.push_back({
        .name = "FailingSenderWithStandardOutputOnAFullDisk",
        .args = {"/RAW", "doc.brl"},
        .files = {plainIni, doc},
        .environment = {{"RECORDER_SENDER_STATUS", "-1"}},
        .err = cannotWrite,
        .exitStatus = 1,
        .runs = {sender("0,0", "doc.brl", "27,80")},
        .remaining = {"doc.brl", "tactform.ini"},
        .stdoutStream = Stream::fullDisk,
    });

    cases.push_back({
        .name = "HelpWithStandardOutputClosed",
        .args = {"/H"},
        .files = {plainIni},
        .err = cannotWrite,
        .exitStatus = 0,
        .remaining = {"tactform.ini"},
        .stdoutStream = Stream::closed,
    });

    cases.push_back({
        .name = "FailingTranslatorWithStandardErrorClosed",
        .args = {"a.txt"},
        .files = {plainIni, letter},
        .environment = {{"RECORDER_TRANSLATOR_FAIL", "*"}},
        .out = banner,
        .exitStatus = 1,
        .runs = {translator("a.txt")},
        .remaining = {"a.txt", "tactform.ini"},
        .stderrStream = Stream::closed,
    });
}

std::vector<E2ECase> makeCases() {
    std::vector<E2ECase> cases;
    addSiblingCases(cases);
    addConfigurationCases(cases);
    addCommandLineCases(cases);
    addOutputFileCases(cases);
    addStreamCases(cases);
    return cases;
}

}  // namespace

const std::vector<E2ECase>& faultCases() {
    static const std::vector<E2ECase> cases = makeCases();
    return cases;
}
