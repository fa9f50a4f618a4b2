// The end-to-end cases: the same table for every platform the program is built for, followed
// by the few whose outcome the platform decides.
#include <utility>

#include "e2e_case.h"
#include "e2e_expect.h"

namespace {

std::vector<E2ECase> makeCases() {
    std::vector<E2ECase> cases = {
        {"DefaultModeThreeCopies", {"letter.txt", "/X:3", "/CPL:32"},
         {ini, {"letter.txt", "Dear reader"}}, {},
         banner + printing("letter.txt", 3), "", 0,
         {translator("letter.txt", {"/CPL:32"}), sender("0,7", tempFile, "27,80"),
          sender("727,7", tempFile, "27,80"), sender("727,0", tempFile, "")},
         {"letter.txt", "tactform.ini"}},

        {"SendRawThreeCopiesEachWithPause", {"/RAW", "doc.brl", "/X:3"},
         {ini, {"doc.brl", "raw"}}, {},
         banner + printing("doc.brl", 3), "", 0,
         {sender("0,7", "doc.brl", "27,80"), sender("727,7", "doc.brl", "27,80"),
          sender("727,0", "doc.brl", "27,80")},
         {"doc.brl", "tactform.ini"}},

        {"SendRawOneCopy", {"/raw", "doc.brl"}, {ini, {"doc.brl", "raw"}}, {},
         banner + printing("doc.brl", 1), "", 0,
         {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}},

        {"TranslateOnlyReplacesTheOutputFile", {"a.txt", "/FILE:b.brl", "/X:4"},
         {ini, {"a.txt", "text"}, {"b.brl", "old"}}, {},
         banner, "", 0,
         {translator("a.txt", {"/FILE:b.brl"}, "b.brl")}, {"a.txt", "b.brl", "tactform.ini"}},

        {"TwoFilesTwoCopiesEachBothPaused", {"a.txt", "b.txt", "/X:2"},
         {ini, {"a.txt", "1"}, {"b.txt", "2"}}, {},
         banner + printing("a.txt", 2) + banner + printing("b.txt", 2), "", 0,
         {translator("a.txt"), sender("0,7", tempFile, "27,80"), sender("727,0", tempFile, ""),
          translator("b.txt"), sender("0,7", tempFile, "27,80"), sender("727,0", tempFile, "")},
         {"a.txt", "b.txt", "tactform.ini"}},

        // The stale temporary file goes first, so a failed translation cannot look like success.
        {"FailingTranslatorSkipsThatFile", {"a.txt", "b.txt"},
         {ini, {"a.txt", "1"}, {"b.txt", "2"}, {tempFile, "stale"}},
         {{"RECORDER_TRANSLATOR_FAIL", "a.txt"}},
         banner + banner + printing("b.txt", 1),
         "Tactform could not properly process file a.txt...\nPrinting is aborted!\n", 1,
         {translator("a.txt"), translator("b.txt"), sender("0,0", tempFile, "")},
         {"a.txt", "b.txt", "tactform.ini"}},

        {"FailingTranslatorInTranslateOnlyMode", {"a.txt", "/FILE:b.brl"},
         {ini, {"a.txt", "1"}}, {{"RECORDER_TRANSLATOR_FAIL", "*"}},
         banner, "Tactform could not properly process file a.txt...\nProgram is aborted!\n", 1,
         {translator("a.txt", {"/FILE:b.brl"}, "b.brl")}, {"a.txt", "tactform.ini"}},

        {"MissingRawFileIsSkipped", {"/RAW", "gone.brl", "doc.brl"},
         {ini, {"doc.brl", "raw"}}, {},
         banner + banner + printing("doc.brl", 1),
         "Tactform could not find file gone.brl...\nPrinting is aborted!\n", 1,
         {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}},

        {"FailingSenderEveryCopyTried", {"/RAW", "doc.brl", "/X:2"},
         {ini, {"doc.brl", "raw"}}, {{"RECORDER_SENDER_STATUS", "-1"}},
         banner + "Printing doc.brl:\n* Copy 1 of 2...\n" + printingFailed + "* Copy 2 of 2...\n" +
             printingFailed,
         "", 1,
         {sender("0,7", "doc.brl", "27,80"), sender("727,0", "doc.brl", "27,80")},
         {"doc.brl", "tactform.ini"}},

        {"SenderStatus127IsSuccess", {"/RAW", "doc.brl"}, {ini, {"doc.brl", "raw"}},
         {{"RECORDER_SENDER_STATUS", "127"}},
         banner + printing("doc.brl", 1), "", 0,
         {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}},

        {"HelpRunsNothing", {"a.txt", "/H", "/RAW"}, {{"a.txt", "1"}}, {},
         helpScreen(), noIni, 0, {}, {"a.txt"}},

        {"BadNumberInOptionRunsAndDeletesNothing", {"a.txt", "/X:abc"},
         {ini, {"a.txt", "1"}, {tempFile, "kept"}}, {},
         "", "ERROR: Invalid number \"abc\" in option /X:abc\n", 2, {},
         {tempFile, "a.txt", "tactform.ini"}},

        {"EmptySerialFieldIsABadNumber", {"a.txt", "/COM1"}, {ini, {"a.txt", "1"}}, {},
         "", "ERROR: Invalid number \"\" in option /COM1\n", 2, {}, {"a.txt", "tactform.ini"}},

        {"BadNumberInConfigurationFile", {"a.txt"},
         {{"tactform.ini", "pausecommand=27,80\n\nCopies = two\n"}, {"a.txt", "1"},
          {tempFile, "kept"}},
         {}, "", "ERROR: Invalid number \"two\" for key copies in tactform.ini line 3\n", 2, {},
         {tempFile, "a.txt", "tactform.ini"}},

        {"AtFilesOverrideTactformIniInOrder", {"@a.ini", "letter.txt", "@b.ini"},
         {{"tactform.ini", "copies=2\npausecommand=27,80\nport=3\n"},
          {"a.ini", "copies=3\nreset=27,64,0,1,2\n"},
          {"b.ini", "pausecommand=1,2,\n"},
          {"letter.txt", "1"}},
         {}, banner + printing("letter.txt", 3), "", 0,
         {translator("letter.txt", {"@a.ini", "@b.ini"}), sender("0,7", tempFile, "1,2", "COM3"),
          sender("729,7", tempFile, "1,2", "COM3"), sender("729,0", tempFile, "", "COM3")},
         {"a.ini", "b.ini", "letter.txt", "tactform.ini"}},

        {"MissingAtFileIsReportedAndTheRunGoesOn", {"@none.ini", "/RAW", "doc.brl"},
         {ini, {"doc.brl", "raw"}}, {},
         banner + printing("doc.brl", 1), "ERROR: Cannot open configuration file none.ini\n", 0,
         {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}},

        {"FishyConfigurationLineStopsReadingThatFile", {"/RAW", "doc.brl"},
         {{"tactform.ini", "pausecommand=27,80\n" + std::string(300, 'x') + "\ncopies=5\n"},
          {"doc.brl", "raw"}},
         {}, "Configuration file seems fishy. Skipped reading!\n" + banner + printing("doc.brl", 1),
         "", 0, {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}},

        {"DebugModeListsCommandsAndReadsOneCharacter", {"/DEBUG", "a.txt", "/X:2"},
         {ini, {"a.txt", "1"}}, {},
         banner + "TACTFORM COMMAND:\n{bin}tactform.exe a.txt /BATCH /FILE:TFMTMP01.TFM /X:1 \n" +
             "Printing a.txt:\n* Copy 1 of 2...\nRAREDE COMMAND:\n{bin}RAREDE.EXE PORT=COM1 "
             "BAUD=19200 PARITY=NONE DATA=8 XON=ON COPIES=1 DEBUG=ON TRIM=0,7 TFMTMP01.TFM "
             "FOOTER=27,80 \n* Copy 2 of 2...\nRAREDE COMMAND:\n{bin}RAREDE.EXE PORT=COM1 "
             "BAUD=19200 PARITY=NONE DATA=8 XON=ON COPIES=1 DEBUG=ON TRIM=727,0 TFMTMP01.TFM "
             "FOOTER= \n",
         "", 0,
         {translator("a.txt"),
          {"{bin}RAREDE.EXE", "PORT=COM1", "BAUD=19200", "PARITY=NONE", "DATA=8", "XON=ON",
           "COPIES=1", "DEBUG=ON", "TRIM=0,7", tempFile, "FOOTER=27,80"},
          {"{bin}RAREDE.EXE", "PORT=COM1", "BAUD=19200", "PARITY=NONE", "DATA=8", "XON=ON",
           "COPIES=1", "DEBUG=ON", "TRIM=727,0", tempFile, "FOOTER="}},
         {"a.txt", "tactform.ini"}, "xyz", 1},

        {"DebugModeWithoutFilesStillReadsOneCharacter", {}, {{"tactform.ini", "debug=on\npause=0\n"}},
         {}, "", "", 0, {}, {"tactform.ini"}, "\n\n", 1},

        {"PauseWithoutPauseCommandWarns", {"/RAW", "doc.brl", "/X:2"}, {{"doc.brl", "raw"}}, {},
         pauseWarning + banner + printing("doc.brl", 2), noIni, 0,
         {sender("0,7", "doc.brl", ""), sender("727,0", "doc.brl", "")}, {"doc.brl"}},

        {"PauseOffClearsThePauseCommand", {"/RAW", "doc.brl", "/PAUSE:2"}, {ini, {"doc.brl", "raw"}},
         {}, banner + printing("doc.brl", 1), "", 0, {sender("0,0", "doc.brl", "")},
         {"doc.brl", "tactform.ini"}},

        {"NoInputFileRunsNothing", {"/X:3", "/CPL:2"}, {ini, {tempFile, "kept"}}, {},
         "", "", 0, {}, {tempFile, "tactform.ini"}},

        {"ZeroCopiesSendsNothingAndCleansUp", {"a.txt", "/X:0"}, {ini, {"a.txt", "1"}}, {},
         banner + "Printing a.txt:\n", "", 0, {translator("a.txt")}, {"a.txt", "tactform.ini"}},

        {"EmptyArgumentsAreSkipped", {"", "/RAW", "", "doc.brl", ""}, {ini, {"doc.brl", "raw"}}, {},
         banner + printing("doc.brl", 1), "", 0, {sender("0,0", "doc.brl", "27,80")},
         {"doc.brl", "tactform.ini"}},

        {"WildcardRawNameIsHandedOnUnchanged", {"/RAW", "*.brl", "none*.brl"},
         {ini, {"doc.brl", "raw"}}, {},
         banner + printing("*.brl", 1) + banner,
         "Tactform could not find file none*.brl...\nPrinting is aborted!\n", 1,
         {sender("0,0", "*.brl", "27,80")}, {"doc.brl", "tactform.ini"}},

        {"SerialOptionsReachTheSender", {"/RAW", "doc.brl", "/COM2:9600,7,1,O"},
         {{"tactform.ini", "baudrate=240\nparity=1\nwordlength=7\n"}, {"doc.brl", "raw"}}, {},
         pauseWarning + banner + printing("doc.brl", 1), "", 0,
         {{"{bin}RAREDE.EXE", "PORT=com2", "BAUD=9600", "PARITY=ODD", "DATA=7", "XON=ON",
           "COPIES=1", "DEBUG=OFF", "TRIM=0,0", "doc.brl", "FOOTER="}},
         {"doc.brl", "tactform.ini"}},
    };

    // Names that must reach a child as one argument each, unchanged, however the platform
    // hands arguments over.
    cases.push_back({"NamesWithABlankOrAQuoteInTranslateMode", {"my letter.txt", "say \"hi\".txt"},
                     {ini, {"my letter.txt", "1"}}, {},
                     banner + printing("my letter.txt", 1) + banner + printing("say \"hi\".txt", 1),
                     "", 0,
                     {translator("my letter.txt"), sender("0,0", tempFile, ""),
                      translator("say \"hi\".txt"), sender("0,0", tempFile, "")},
                     {"my letter.txt", "tactform.ini"}});
    cases.push_back({"NameWithABlankInSendRawModeFooterWithBlanksAndQuotes", {"/RAW", "my doc.brl"},
                     {{"tactform.ini", "pausecommand=27, \"80\"\n"}, {"my doc.brl", "raw"}}, {},
                     banner + printing("my doc.brl", 1), "", 0,
                     {sender("0,0", "my doc.brl", "27, \"80\"")}, {"my doc.brl", "tactform.ini"}});

    E2ECase blankDir = cases[0];
    blankDir.name = "ProgramInADirectoryWithABlank";
    blankDir.binDir = "my bin";
    cases.push_back(blankDir);

    E2ECase viaPath = cases[0];
    viaPath.name = "StartedThroughSearchPathFromAnotherDirectory";
    viaPath.startedAs = StartedAs::throughSearchPath;
    cases.push_back(viaPath);

    E2ECase relative = cases[0];
    relative.name = "StartedByRelativeName";
    relative.startedAs = StartedAs::relativePath;
    cases.push_back(relative);

    // Only * and ? are wildcards, and they match a leading dot.
    cases.push_back({"SendRawWildcardsAreOnlyStarAndQuestionMark", {"/RAW", "x[1].t?t", "*rc"},
                     {ini, {"x[1].txt", "1"}, {".rc", "2"}}, {},
                     banner + printing("x[1].t?t", 1) + banner + printing("*rc", 1), "", 0,
                     {sender("0,0", "x[1].t?t", "27,80"), sender("0,0", "*rc", "27,80")},
                     {".rc", "tactform.ini", "x[1].txt"}});

    // A directory is no file that can be opened, whichever name brings it in.
    E2ECase atDirectory{"ConfigurationFileIsADirectory", {"@conf.d", "/RAW", "doc.brl"},
                        {ini, {"doc.brl", "raw"}}, {}, banner + printing("doc.brl", 1),
                        "ERROR: Cannot open configuration file conf.d\n", 0,
                        {sender("0,0", "doc.brl", "27,80")}, {"conf.d", "doc.brl", "tactform.ini"}};
    atDirectory.directories = {"conf.d"};
    cases.push_back(atDirectory);
    E2ECase iniDirectory{"TactformIniIsADirectory", {"/RAW", "doc.brl"}, {{"doc.brl", "raw"}},
                         {}, pauseWarning + banner + printing("doc.brl", 1), noIni, 0,
                         {sender("0,0", "doc.brl", "")}, {"doc.brl", "tactform.ini"}};
    iniDirectory.directories = {"tactform.ini"};
    cases.push_back(iniDirectory);

    // 33 names: the last is reported and dropped, and that is a failure.
    Args tooMany = manyTimes("doc.brl", 33);
    tooMany.push_back("/RAW");
    tooMany.push_back("/X:0");
    std::string thirtyTwo;
    for (int i = 0; i < 32; ++i) thirtyTwo += banner + "Printing doc.brl:\n";
    cases.push_back({"ThirtyThirdFileIsDropped", tooMany, {ini, {"doc.brl", "raw"}}, {},
                     thirtyTwo, "Too many input files! Only the first 32will be printed!\n", 1, {},
                     {"doc.brl", "tactform.ini"}});
    return cases;
}

}  // namespace

const std::vector<E2ECase>& e2eCases() {
    static const std::vector<E2ECase> cases = [] {
        std::vector<E2ECase> all = makeCases();
        for (E2ECase& c : platformCases()) all.push_back(std::move(c));
        return all;
    }();
    return cases;
}
