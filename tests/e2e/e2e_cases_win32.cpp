// The cases only a Windows build shows.
#include <windows.h>

#include <algorithm>

#include "e2e_case.h"
#include "e2e_expect.h"

namespace {

// Names the Western code page of the test system (1252) cannot hold, one that it can, the
// content of each file, and the name in that code page, as a log or a child shows it.
struct Name {
    std::string name;
    std::string content;
    std::string logged;
};
const Name names[] = {
    {"\u041f\u0438\u0441\u044c\u043c\u043e.txt", "ru", "??????.txt"},  // Cyrillic
    {"\u03b3\u03c1\u03ac\u03bc\u03bc\u03b1 \u03b1.txt", "el", "?????? ?.txt"},  // best fit: µ, a
    {"x\uff02 y.txt", "fw", "x? y.txt"},  // best fit: a plain quote that splits the name
    {"\u4fe1.txt", "zh", "?.txt"},
    {"caf\u00e9.txt", "fr", "caf\xe9.txt"},  // the code page holds it: handed on as it is
};

// Short forms for all but the name the code page holds, which arrives in that code page.
std::string handedOn(const Name& n) {
    return n.name == names[4].name ? n.logged : "{short:" + n.name + "}";
}

Files withNames(Files files) {
    for (const Name& n : names) files.push_back({n.name, n.content});
    return files;
}

// The working directory afterwards: the names in UTF-8, sorted by byte.
Args remainingWith(Args others) {
    for (const Name& n : names) others.push_back(n.name);
    std::sort(others.begin(), others.end());
    return others;
}

void addNameCases(std::vector<E2ECase>& cases) {
    E2ECase translated{"TranslateNamesTheCodePageCannotHold", {}, withNames({ini}), {}, "", "",
                       0, {}, remainingWith({"tactform.ini"})};
    E2ECase raw{"SendRawNamesTheCodePageCannotHold", {"/RAW"}, withNames({ini}), {}, "", "", 0,
                {}, remainingWith({"tactform.ini"})};
    translated.reads = raw.reads = Args{};
    for (const Name& n : names) {
        translated.args.push_back(n.name);
        translated.out += banner + printing(n.logged, 1);
        translated.runs.push_back(translator(handedOn(n)));
        translated.runs.push_back(sender("0,0", tempFile, ""));
        translated.reads->insert(translated.reads->end(), {n.content, "translated " + n.content});
        raw.args.push_back(n.name);
        raw.out += banner + printing(n.logged, 1);
        raw.runs.push_back(sender("0,0", handedOn(n), "27,80"));
        raw.reads->push_back(n.content);
    }
    cases.push_back(translated);
    cases.push_back(raw);

    const std::string& cyrillic = names[0].name;
    const std::string noShortName =
        ": the system code page cannot hold its name, and it has no short name; rename the file\n";
    // A wildcard name has no short form; a missing file neither. The other files are printed.
    E2ECase wildcard{"SendRawWildcardTheCodePageCannotHoldIsRefused",
                     {"/RAW", "\u041f\u0438\u0441\u044c*.txt", "doc.brl"},
                     {ini, {cyrillic, "ru"}, {"doc.brl", "raw"}}, {},
                     banner + banner + printing("doc.brl", 1),
                     "ERROR: Cannot process file ????*.txt" + noShortName, 1,
                     {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini", cyrillic}};
    wildcard.reads = Args{"raw"};
    cases.push_back(wildcard);
    cases.push_back({"MissingFileTheCodePageCannotHoldIsRefused", {cyrillic, "a.txt"},
                     {ini, {"a.txt", "1"}}, {}, banner + printing("a.txt", 1),
                     "ERROR: Cannot process file ??????.txt" + noShortName, 1,
                     {translator("a.txt"), sender("0,0", tempFile, "")},
                     {"a.txt", "tactform.ini"}});

    // An option is no file: it has no short form, and every file is refused.
    cases.push_back({"OptionTheCodePageCannotHoldRefusesEveryFile", {"a.txt", "/OPT:\u4fe1", "b.txt"},
                     {ini, {"a.txt", "1"}, {"b.txt", "2"}}, {}, "",
                     "ERROR: Cannot process file a.txt: the system code page cannot hold /OPT:?\n"
                     "ERROR: Cannot process file b.txt: the system code page cannot hold /OPT:?\n",
                     1, {}, {"a.txt", "b.txt", "tactform.ini"}});

    // Read by its wide name, handed to the translator by its short one.
    const std::string atIni = "\u0438\u043d\u0438.ini";
    cases.push_back({"AtFileTheCodePageCannotHold", {"@" + atIni, "a.txt"},
                     {ini, {atIni, "copies=2\n"}, {"a.txt", "1"}}, {},
                     banner + printing("a.txt", 2), "", 0,
                     {translator("a.txt", {"@{short:" + atIni + "}"}),
                      sender("0,7", tempFile, "27,80"), sender("727,0", tempFile, "")},
                     {"a.txt", "tactform.ini", atIni}});
}

}  // namespace

std::vector<E2ECase> platformCases() {
    std::vector<E2ECase> cases = {
        // The whole 32-bit status is read as signed: an access violation is a failure...
        {"SenderAccessViolationIsAFailure", {"/RAW", "doc.brl"}, {ini, {"doc.brl", "raw"}},
         {{"RECORDER_SENDER_STATUS", "0xC0000005"}},
         banner + printing("doc.brl", 1) + printingFailed, "", 1,
         {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}},

        // No Windows file name holds a quote, so it is reported, as it came.
        {"SendRawNameWithAQuoteCannotExist", {"/RAW", "say \"hi\".brl"}, {ini}, {},
         banner, "Tactform could not find file say \"hi\".brl...\nPrinting is aborted!\n", 1, {},
         {"tactform.ini"}},

        // Neither has a directory entry, and both exist.
        {"DeviceAndDriveRootExist", {"/RAW", "NUL", "C:\\"}, {ini}, {},
         banner + printing("NUL", 1) + banner + printing("C:\\", 1), "", 0,
         {sender("0,0", "NUL", "27,80"), sender("0,0", "C:\\", "27,80")}, {"tactform.ini"}},
    };
    addNameCases(cases);
    // ...and any other status is success, 128 too, unlike on POSIX.
    for (const char* status : {"1", "128"}) {
        cases.push_back({std::string("SenderStatus") + status + "IsSuccess", {"/RAW", "doc.brl"},
                         {ini, {"doc.brl", "raw"}}, {{"RECORDER_SENDER_STATUS", status}},
                         banner + printing("doc.brl", 1), "", 0,
                         {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}});
    }
    // Ctrl+C while a copy is sent reaches the port sender too: no further copy, the temporary
    // file goes, and the status is that of a program ended by Ctrl+C. The event comes on a
    // thread of its own, so the copy is long enough for it to arrive while it runs.
    E2ECase ctrlC{"CtrlCDuringACopy", {"a.txt", "/X:4"}, {ini, {"a.txt", "1"}},
                  {{"RECORDER_SENDER_CTRL_EVENT", std::to_string(CTRL_C_EVENT)},
                   {"RECORDER_SENDER_SLEEP_MS", "1000"}},
                  banner + "Printing a.txt:\n* Copy 1 of 4...\n", "Printing stopped: interrupted\n",
                  static_cast<int>(0xC000013A),
                  {translator("a.txt"), sender("0,7", tempFile, "27,80")},
                  {"a.txt", "tactform.ini"}};
    ctrlC.ownConsole = true;
    cases.push_back(ctrlC);
    return cases;
}
