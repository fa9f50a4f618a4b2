// The end-to-end cases: the same table for every platform the program is built for, followed
// by the few whose outcome the platform decides.
#include <utility>

#include "e2e_case.h"
#include "e2e_expect.h"

namespace {

// Builds the shared cases. The fields of a case must be set in the order in which E2ECase declares
// them, or the initializer does not compile. Leaving a field out is an expectation too: without
// .runs no child may start, and without .err standard error must stay empty. Exit status 2 goes
// with a number that cannot be read, where nothing runs and an existing temporary file is kept.
// Status 1 goes with an input file that failed, was not found or was dropped. A missing @ file is
// reported but leaves the status at 0, and so does a bad number beside /H.
std::vector<E2ECase> makeCases() {
    // The first text given to sender() is the TRIM value and the third the FOOTER value, as the
    // debug case spells out. With /X:3 the copies get 0,7, then 727,7, then 727,0: the first
    // number is 0 for the first copy, the second is 0 for the last, so a single copy gets 0,0.
    // Counting starts again with each input file. The last copy of a translated file has an empty
    // footer, while a raw file keeps the pause command there too. The reset of five values in
    // a.ini turns 727 into 729. DefaultModeThreeCopies must stay first, since later cases copy
    // cases[0].
    std::vector<E2ECase> cases = {
        {
            .name = "DefaultModeThreeCopies",
            .args = {"letter.txt", "/X:3", "/CPL:32"},
            .files = {ini, {"letter.txt", "Dear reader"}},
            .out = banner + printing("letter.txt", 3),
            .exitStatus = 0,
            .runs = {translator("letter.txt", {"/CPL:32"}), sender("0,7", tempFile, "27,80"),
                     sender("727,7", tempFile, "27,80"), sender("727,0", tempFile, "")},
            .remaining = {"letter.txt", "tactform.ini"},
        },

        {
            .name = "SendRawThreeCopiesEachWithPause",
            .args = {"/RAW", "doc.brl", "/X:3"},
            .files = {ini, {"doc.brl", "raw"}},
            .out = banner + printing("doc.brl", 3),
            .exitStatus = 0,
            .runs = {sender("0,7", "doc.brl", "27,80"), sender("727,7", "doc.brl", "27,80"),
                     sender("727,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "SendRawOneCopy",
            .args = {"/raw", "doc.brl"},
            .files = {ini, {"doc.brl", "raw"}},
            .out = banner + printing("doc.brl", 1),
            .exitStatus = 0,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "TranslateOnlyReplacesTheOutputFile",
            .args = {"a.txt", "/FILE:b.brl", "/X:4"},
            .files = {ini, {"a.txt", "text"}, {"b.brl", "old"}},
            .out = banner,
            .exitStatus = 0,
            .runs = {translator("a.txt", {"/FILE:b.brl"}, "b.brl")},
            .remaining = {"a.txt", "b.brl", "tactform.ini"},
        },

        {
            .name = "TwoFilesTwoCopiesEachBothPaused",
            .args = {"a.txt", "b.txt", "/X:2"},
            .files = {ini, {"a.txt", "1"}, {"b.txt", "2"}},
            .out = banner + printing("a.txt", 2) + banner + printing("b.txt", 2),
            .exitStatus = 0,
            .runs = {translator("a.txt"), sender("0,7", tempFile, "27,80"),
                     sender("727,0", tempFile, ""), translator("b.txt"),
                     sender("0,7", tempFile, "27,80"), sender("727,0", tempFile, "")},
            .remaining = {"a.txt", "b.txt", "tactform.ini"},
        },

        // The stale temporary file goes first, so a failed translation cannot look like success.
        {
            .name = "FailingTranslatorSkipsThatFile",
            .args = {"a.txt", "b.txt"},
            .files = {ini, {"a.txt", "1"}, {"b.txt", "2"}, {tempFile, "stale"}},
            .environment = {{"RECORDER_TRANSLATOR_FAIL", "a.txt"}},
            .out = banner + banner + printing("b.txt", 1),
            .err = notPrinted("a.txt"),
            .exitStatus = 1,
            .runs = {translator("a.txt"), translator("b.txt"), sender("0,0", tempFile, "")},
            .remaining = {"a.txt", "b.txt", "tactform.ini"},
        },

        {
            .name = "FailingTranslatorInTranslateOnlyMode",
            .args = {"a.txt", "/FILE:b.brl"},
            .files = {ini, {"a.txt", "1"}},
            .environment = {{"RECORDER_TRANSLATOR_FAIL", "*"}},
            .out = banner,
            .err = notTranslated("a.txt"),
            .exitStatus = 1,
            .runs = {translator("a.txt", {"/FILE:b.brl"}, "b.brl")},
            .remaining = {"a.txt", "tactform.ini"},
        },

        {
            .name = "MissingRawFileIsSkipped",
            .args = {"/RAW", "gone.brl", "doc.brl"},
            .files = {ini, {"doc.brl", "raw"}},
            .out = banner + banner + printing("doc.brl", 1),
            .err = notFound("gone.brl"),
            .exitStatus = 1,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "FailingSenderEveryCopyTried",
            .args = {"/RAW", "doc.brl", "/X:2"},
            .files = {ini, {"doc.brl", "raw"}},
            .environment = {{"RECORDER_SENDER_STATUS", "-1"}},
            .out = banner + "Printing doc.brl:\n* Copy 1 of 2...\n" + printingFailed +
                   "* Copy 2 of 2...\n" + printingFailed,
            .exitStatus = 1,
            .runs = {sender("0,7", "doc.brl", "27,80"), sender("727,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "SenderStatus127IsSuccess",
            .args = {"/RAW", "doc.brl"},
            .files = {ini, {"doc.brl", "raw"}},
            .environment = {{"RECORDER_SENDER_STATUS", "127"}},
            .out = banner + printing("doc.brl", 1),
            .exitStatus = 0,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "HelpRunsNothing",
            .args = {"a.txt", "/H", "/RAW"},
            .files = {{"a.txt", "1"}},
            .out = helpScreen(),
            .err = noIni,
            .exitStatus = 0,
            .remaining = {"a.txt"},
        },

        // Names are found as Windows finds them: a wildcard only in the last part of a name,
        // and no entry for a name that ends in a separator.
        {
            .name = "SendRawWildcardInAFolderPartIsNotExpanded",
            .args = {"/RAW", "s*/a.txt", "s1/a.t?t"},
            .files = {ini, {"s1/a.txt", "raw"}},
            .out = banner + banner + printing("s1/a.t?t", 1),
            .err = notFound("s*/a.txt"),
            .exitStatus = 1,
            .runs = {sender("0,0", "s1/a.t?t", "27,80")},
            .remaining = {"s1", "tactform.ini"},
            .directories = {"s1"},
        },

        {
            .name = "SendRawNameEndingInASeparatorIsNotFound",
            .args = {"/RAW", "s1/", "doc.brl/"},
            .files = {ini, {"doc.brl", "raw"}},
            .out = banner + banner,
            .err = notFound("s1/") + notFound("doc.brl/"),
            .exitStatus = 1,
            .remaining = {"doc.brl", "s1", "tactform.ini"},
            .directories = {"s1"},
        },

        // Help wins over a number that cannot be read, which is still named.
        {
            .name = "HelpWinsOverABadNumberInAnOption",
            .args = {"/H", "/X:abc", "a.txt"},
            .files = {ini, {"a.txt", "1"}},
            .out = helpScreen(),
            .err = "ERROR: Invalid number \"abc\" in option /X:abc\n",
            .exitStatus = 0,
            .remaining = {"a.txt", "tactform.ini"},
        },

        {
            .name = "HelpAfterABadNumberInAnOption",
            .args = {"/X:abc", "/h:0"},
            .files = {ini},
            .out = helpScreen(),
            .err = "ERROR: Invalid number \"abc\" in option /X:abc\n",
            .exitStatus = 0,
            .remaining = {"tactform.ini"},
        },

        {
            .name = "HelpWinsOverABadNumberInTheConfiguration",
            .args = {"/H"},
            .files = {{"tactform.ini", "copies=abc\n"}},
            .out = helpScreen(),
            .err = "ERROR: Invalid number \"abc\" for key copies in tactform.ini line 1\n",
            .exitStatus = 0,
            .remaining = {"tactform.ini"},
        },

        {
            .name = "BadNumberInOptionRunsAndDeletesNothing",
            .args = {"a.txt", "/X:abc"},
            .files = {ini, {"a.txt", "1"}, {tempFile, "kept"}},
            .err = "ERROR: Invalid number \"abc\" in option /X:abc\n",
            .exitStatus = 2,
            .remaining = {tempFile, "a.txt", "tactform.ini"},
        },

        {
            .name = "EmptySerialFieldIsABadNumber",
            .args = {"a.txt", "/COM1"},
            .files = {ini, {"a.txt", "1"}},
            .err = "ERROR: Invalid number \"\" in option /COM1\n",
            .exitStatus = 2,
            .remaining = {"a.txt", "tactform.ini"},
        },

        {
            .name = "BadNumberInConfigurationFile",
            .args = {"a.txt"},
            .files = {{"tactform.ini", "pausecommand=27,80\n\nCopies = two\n"},
                      {"a.txt", "1"},
                      {tempFile, "kept"}},
            .err = "ERROR: Invalid number \"two\" for key copies in tactform.ini line 3\n",
            .exitStatus = 2,
            .remaining = {tempFile, "a.txt", "tactform.ini"},
        },

        {
            .name = "AtFilesOverrideTactformIniInOrder",
            .args = {"@a.ini", "letter.txt", "@b.ini"},
            .files = {{"tactform.ini", "copies=2\npausecommand=27,80\nport=3\n"},
                      {"a.ini", "copies=3\nreset=27,64,0,1,2\n"},
                      {"b.ini", "pausecommand=1,2,\n"},
                      {"letter.txt", "1"}},
            .out = banner + printing("letter.txt", 3),
            .exitStatus = 0,
            .runs = {translator("letter.txt", {"@a.ini", "@b.ini"}),
                     sender("0,7", tempFile, "1,2", "COM3"),
                     sender("729,7", tempFile, "1,2", "COM3"),
                     sender("729,0", tempFile, "", "COM3")},
            .remaining = {"a.ini", "b.ini", "letter.txt", "tactform.ini"},
        },

        {
            .name = "MissingAtFileIsReportedAndTheRunGoesOn",
            .args = {"@none.ini", "/RAW", "doc.brl"},
            .files = {ini, {"doc.brl", "raw"}},
            .out = banner + printing("doc.brl", 1),
            .err = cannotOpen("none.ini"),
            .exitStatus = 0,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "FishyConfigurationLineStopsReadingThatFile",
            .args = {"/RAW", "doc.brl"},
            .files = {{"tactform.ini",
                       "pausecommand=27,80\n" + std::string(300, 'x') + "\ncopies=5\n"},
                      {"doc.brl", "raw"}},
            .out = fishy + banner + printing("doc.brl", 1),
            .exitStatus = 0,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "DebugModeListsCommandsAndReadsOneCharacter",
            .args = {"/DEBUG", "a.txt", "/X:2"},
            .files = {ini, {"a.txt", "1"}},
            .out = banner +
                   "TACTFORM COMMAND:\n{bin}tactform.exe a.txt /BATCH /FILE:TFMTMP01.TFM /X:1 \n" +
                   "Printing a.txt:\n* Copy 1 of 2...\nRAREDE COMMAND:\n{bin}RAREDE.EXE PORT=COM1 "
                   "BAUD=19200 PARITY=NONE DATA=8 XON=ON COPIES=1 DEBUG=ON TRIM=0,7 TFMTMP01.TFM "
                   "FOOTER=27,80 \n* Copy 2 of 2...\nRAREDE COMMAND:\n{bin}RAREDE.EXE PORT=COM1 "
                   "BAUD=19200 PARITY=NONE DATA=8 XON=ON COPIES=1 DEBUG=ON TRIM=727,0 TFMTMP01.TFM "
                   "FOOTER= \n",
            .exitStatus = 0,
            .runs = {translator("a.txt"),
                     {"{bin}RAREDE.EXE", "PORT=COM1", "BAUD=19200", "PARITY=NONE", "DATA=8",
                      "XON=ON", "COPIES=1", "DEBUG=ON", "TRIM=0,7", tempFile, "FOOTER=27,80"},
                     {"{bin}RAREDE.EXE", "PORT=COM1", "BAUD=19200", "PARITY=NONE", "DATA=8",
                      "XON=ON", "COPIES=1", "DEBUG=ON", "TRIM=727,0", tempFile, "FOOTER="}},
            .remaining = {"a.txt", "tactform.ini"},
            .stdinText = "xyz",
            .stdinConsumed = 1,
        },

        {
            .name = "DebugModeWithoutFilesStillReadsOneCharacter",
            .args = {},
            .files = {{"tactform.ini", "debug=on\npause=0\n"}},
            .exitStatus = 0,
            .remaining = {"tactform.ini"},
            .stdinText = "\n\n",
            .stdinConsumed = 1,
        },

        {
            .name = "PauseWithoutPauseCommandWarns",
            .args = {"/RAW", "doc.brl", "/X:2"},
            .files = {{"doc.brl", "raw"}},
            .out = pauseWarning + banner + printing("doc.brl", 2),
            .err = noIni,
            .exitStatus = 0,
            .runs = {sender("0,7", "doc.brl", ""), sender("727,0", "doc.brl", "")},
            .remaining = {"doc.brl"},
        },

        {
            .name = "PauseOffClearsThePauseCommand",
            .args = {"/RAW", "doc.brl", "/PAUSE:2"},
            .files = {ini, {"doc.brl", "raw"}},
            .out = banner + printing("doc.brl", 1),
            .exitStatus = 0,
            .runs = {sender("0,0", "doc.brl", "")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "NoInputFileRunsNothing",
            .args = {"/X:3", "/CPL:2"},
            .files = {ini, {tempFile, "kept"}},
            .exitStatus = 0,
            .remaining = {tempFile, "tactform.ini"},
        },

        {
            .name = "ZeroCopiesSendsNothingAndCleansUp",
            .args = {"a.txt", "/X:0"},
            .files = {ini, {"a.txt", "1"}},
            .out = banner + "Printing a.txt:\n",
            .exitStatus = 0,
            .runs = {translator("a.txt")},
            .remaining = {"a.txt", "tactform.ini"},
        },

        {
            .name = "EmptyArgumentsAreSkipped",
            .args = {"", "/RAW", "", "doc.brl", ""},
            .files = {ini, {"doc.brl", "raw"}},
            .out = banner + printing("doc.brl", 1),
            .exitStatus = 0,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "WildcardRawNameIsHandedOnUnchanged",
            .args = {"/RAW", "*.brl", "none*.brl"},
            .files = {ini, {"doc.brl", "raw"}},
            .out = banner + printing("*.brl", 1) + banner,
            .err = notFound("none*.brl"),
            .exitStatus = 1,
            .runs = {sender("0,0", "*.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "SerialOptionsReachTheSender",
            .args = {"/RAW", "doc.brl", "/COM2:9600,7,1,O"},
            .files = {{"tactform.ini", "baudrate=240\nparity=1\nwordlength=7\n"},
                      {"doc.brl", "raw"}},
            .out = pauseWarning + banner + printing("doc.brl", 1),
            .exitStatus = 0,
            .runs = {{"{bin}RAREDE.EXE", "PORT=com2", "BAUD=9600", "PARITY=ODD", "DATA=7", "XON=ON",
                      "COPIES=1", "DEBUG=OFF", "TRIM=0,0", "doc.brl", "FOOTER="}},
            .remaining = {"doc.brl", "tactform.ini"},
        },
    };

    // Names that must reach a child as one argument each, unchanged, however the platform
    // hands arguments over.
    cases.push_back({
        .name = "NamesWithABlankOrAQuoteInTranslateMode",
        .args = {"my letter.txt", "say \"hi\".txt"},
        .files = {ini, {"my letter.txt", "1"}},
        .out = banner + printing("my letter.txt", 1) + banner + printing("say \"hi\".txt", 1),
        .exitStatus = 0,
        .runs = {translator("my letter.txt"), sender("0,0", tempFile, ""),
                 translator("say \"hi\".txt"), sender("0,0", tempFile, "")},
        .remaining = {"my letter.txt", "tactform.ini"},
    });
    // The footer takes the same way to the child as a name, so it needs the same care: the value
    // 27, "80" has to arrive inside one FOOTER= argument, with its inner blank and both quotes.
    // Split at the blank, it would reach the sender as two arguments. The case uses /RAW because a
    // single copy of a translated file gets an empty footer, which would leave nothing to check.
    // It writes its own tactform.ini instead of using ini, since the pause command itself is what
    // is tested.
    cases.push_back({
        .name = "NameWithABlankInSendRawModeFooterWithBlanksAndQuotes",
        .args = {"/RAW", "my doc.brl"},
        .files = {{"tactform.ini", "pausecommand=27, \"80\"\n"}, {"my doc.brl", "raw"}},
        .out = banner + printing("my doc.brl", 1),
        .exitStatus = 0,
        .runs = {sender("0,0", "my doc.brl", "27, \"80\"")},
        .remaining = {"my doc.brl", "tactform.ini"},
    });

    // The next three cases repeat the first one and change only how or from where the program is
    // started; arguments, files and expected results stay the same, because none of them may
    // depend on the start. Each is a full copy, not a reference into cases: push_back may move the
    // elements to new storage, which would leave a reference dangling. A case put in front of
    // DefaultModeThreeCopies would silently become the model for all three.
    E2ECase blankDir = cases[0];
    // The copy still carries the name of the first case, and the name is all that PrintTo shows,
    // so a failure here would otherwise be reported as one of DefaultModeThreeCopies.
    blankDir.name = "ProgramInADirectoryWithABlank";
    // The blank is in the path of both siblings, so it tests the program name handed to a child,
    // where the cases above test the arguments. The expected runs need no change, as {bin} stands
    // for whatever directory the programs are in.
    blankDir.binDir = "my bin";
    cases.push_back(blankDir);

    // Tests that the siblings are found beside the program even when the name it was started by
    // does not tell where that is. The programs are in bin, next to the working directory and not
    // in it, so looking for the siblings in the working directory would find nothing. The
    // configuration is the opposite: tactform.ini is read from the working directory.
    E2ECase viaPath = cases[0];
    viaPath.name = "StartedThroughSearchPathFromAnotherDirectory";
    viaPath.startedAs = StartedAs::throughSearchPath;
    cases.push_back(viaPath);

    // A relative name has its meaning only from the working directory, yet the children must still
    // be the programs in {bin}, with the same three copies sent as after a start by absolute path.
    E2ECase relative = cases[0];
    relative.name = "StartedByRelativeName";
    relative.startedAs = StartedAs::relativePath;
    cases.push_back(relative);

    // Only * and ? are wildcards, and they match a leading dot.
    cases.push_back({
        .name = "SendRawWildcardsAreOnlyStarAndQuestionMark",
        .args = {"/RAW", "x[1].t?t", "*rc"},
        .files = {ini, {"x[1].txt", "1"}, {".rc", "2"}},
        .out = banner + printing("x[1].t?t", 1) + banner + printing("*rc", 1),
        .exitStatus = 0,
        .runs = {sender("0,0", "x[1].t?t", "27,80"), sender("0,0", "*rc", "27,80")},
        .remaining = {".rc", "tactform.ini", "x[1].txt"},
    });

    // A directory is no file that can be opened, whichever name brings it in.
    cases.push_back({
        .name = "ConfigurationFileIsADirectory",
        .args = {"@conf.d", "/RAW", "doc.brl"},
        .files = {ini, {"doc.brl", "raw"}},
        .out = banner + printing("doc.brl", 1),
        .err = cannotOpen("conf.d"),
        .exitStatus = 0,
        .runs = {sender("0,0", "doc.brl", "27,80")},
        .remaining = {"conf.d", "doc.brl", "tactform.ini"},
        .directories = {"conf.d"},
    });
    // A directory called tactform.ini counts as no configuration at all: standard error holds the
    // same noIni text as when the file is absent, not the cannotOpen text that a name given with @
    // gets. The run goes on with the built-in settings. These hold no pause command, hence the
    // warning on standard output and the empty footer, where the case before has 27,80 from ini.
    // The ini entry is left out of .files because a file and a directory cannot share the name,
    // and .remaining lists the directory under it.
    cases.push_back({
        .name = "TactformIniIsADirectory",
        .args = {"/RAW", "doc.brl"},
        .files = {{"doc.brl", "raw"}},
        .out = pauseWarning + banner + printing("doc.brl", 1),
        .err = noIni,
        .exitStatus = 0,
        .runs = {sender("0,0", "doc.brl", "")},
        .remaining = {"doc.brl", "tactform.ini"},
        .directories = {"tactform.ini"},
    });

    // 33 names: the last is reported and dropped, and that is a failure.
    Args tooMany = manyTimes("doc.brl", 33);
    // Sending raw keeps the translator out of the run; otherwise 32 translator runs would have to
    // be listed. The option stands after all the names and still holds for the first of them,
    // because the whole command line is read before any file is handled.
    tooMany.push_back("/RAW");
    // With no copies the sender is not started either, so together with /RAW no child runs at all
    // and .runs can stay empty. The heading of each file is still printed, which is what lets the
    // output show how many files were accepted.
    tooMany.push_back("/X:0");
    // The expected output is put together here because it is the proof of the limit: one banner
    // and one heading for each name that got a slot.
    std::string thirtyTwo;
    // The loop ends at 32, not 33: the dropped name gets neither a banner nor a heading. No "*
    // Copy" line follows the heading, since /X:0 leaves no copy to count, just as in
    // ZeroCopiesSendsNothingAndCleansUp.
    for (int i = 0; i < 32; ++i) thirtyTwo += banner + "Printing doc.brl:\n";
    // None of the 32 accepted files fails, so the exit status of 1 comes from the dropped name
    // alone. The same name may fill several slots, as repeated names are not merged. doc.brl is
    // still there afterwards because a raw file is the user's own input, unlike the temporary file
    // that a translation makes.
    cases.push_back({
        .name = "ThirtyThirdFileIsDropped",
        .args = tooMany,
        .files = {ini, {"doc.brl", "raw"}},
        .out = thirtyTwo,
        .err = "Too many input files! Only the first 32will be printed!\n",
        .exitStatus = 1,
        .remaining = {"doc.brl", "tactform.ini"},
    });
    return cases;
}

}  // namespace

// Builds the table on the first call and hands out the same one from then on, so references to its
// cases stay valid while the tests run. The language makes this first build happen once even if
// several threads call at the same time.
const std::vector<E2ECase>& e2eCases() {
    // The lambda is called on the spot, which lets the table be filled step by step and still be
    // const afterwards.
    static const std::vector<E2ECase> cases = [] {
        std::vector<E2ECase> all = makeCases();
        // platformCases returns its vector by value, and the loop keeps that temporary alive to
        // its end. Its elements are not const, so each case can be moved out instead of copied
        // with all its strings and lists; the emptied cases vanish with the temporary. They go
        // behind the shared cases, whose order stays as makeCases gave it. The POSIX platformCases
        // already ends with the cases of faultCases, so adding those here as well would run them
        // twice.
        for (E2ECase& c : platformCases()) all.push_back(std::move(c));
        return all;
    }();
    return cases;
}
