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
    {"\u041f\u0438\u0441\u044c\u043c\u043e.txt", "ru", "??????.txt"},           // Cyrillic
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
    E2ECase translated{
        .name = "TranslateNamesTheCodePageCannotHold",
        .args = {},
        .files = withNames({ini}),
        .exitStatus = 0,
        .remaining = remainingWith({"tactform.ini"}),
    };
    E2ECase raw{
        .name = "SendRawNamesTheCodePageCannotHold",
        .args = {"/RAW"},
        .files = withNames({ini}),
        .exitStatus = 0,
        .remaining = remainingWith({"tactform.ini"}),
    };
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
    cases.push_back({
        .name = "SendRawWildcardTheCodePageCannotHoldIsRefused",
        .args = {"/RAW", "\u041f\u0438\u0441\u044c*.txt", "doc.brl"},
        .files = {ini, {cyrillic, "ru"}, {"doc.brl", "raw"}},
        .out = banner + banner + printing("doc.brl", 1),
        .err = "ERROR: Cannot process file ????*.txt" + noShortName,
        .exitStatus = 1,
        .runs = {sender("0,0", "doc.brl", "27,80")},
        .remaining = {"doc.brl", "tactform.ini", cyrillic},
        .reads = Args{"raw"},
    });
    cases.push_back({
        .name = "MissingFileTheCodePageCannotHoldIsRefused",
        .args = {cyrillic, "a.txt"},
        .files = {ini, {"a.txt", "1"}},
        .out = banner + printing("a.txt", 1),
        .err = "ERROR: Cannot process file ??????.txt" + noShortName,
        .exitStatus = 1,
        .runs = {translator("a.txt"), sender("0,0", tempFile, "")},
        .remaining = {"a.txt", "tactform.ini"},
    });

    // An option is no file: it has no short form, and every file is refused.
    cases.push_back({
        .name = "OptionTheCodePageCannotHoldRefusesEveryFile",
        .args = {"a.txt", "/OPT:\u4fe1", "b.txt"},
        .files = {ini, {"a.txt", "1"}, {"b.txt", "2"}},
        .err = "ERROR: Cannot process file a.txt: the system code page cannot hold /OPT:?\n"
               "ERROR: Cannot process file b.txt: the system code page cannot hold /OPT:?\n",
        .exitStatus = 1,
        .remaining = {"a.txt", "b.txt", "tactform.ini"},
    });

    // A configuration file is text in the code page: é is byte E9 there, handed on as such,
    // and named as such in a message, which ends its line.
    cases.push_back({
        .name = "ConfigurationValueInTheCodePage",
        .args = {"/RAW", "doc.brl"},
        .files = {{"tactform.ini", "port=1\xe9\npausecommand=27,80\n"}, {"doc.brl", "raw"}},
        .out = banner + printing("doc.brl", 1),
        .exitStatus = 0,
        .runs = {sender("0,0", "doc.brl", "27,80", "COM1\xe9")},
        .remaining = {"doc.brl", "tactform.ini"},
    });
    cases.push_back({
        .name = "InvalidNumberInTheCodePageIsNamed",
        .args = {"/RAW", "doc.brl"},
        .files = {{"tactform.ini", "copies=\xe9\n"}, {"doc.brl", "raw"}},
        .err = "ERROR: Invalid number \"\xe9\" for key copies in tactform.ini line 1\n",
        .exitStatus = 2,
        .remaining = {"doc.brl", "tactform.ini"},
    });

    // Read by its wide name, handed to the translator by its short one.
    const std::string atIni = "\u0438\u043d\u0438.ini";
    cases.push_back({
        .name = "AtFileTheCodePageCannotHold",
        .args = {"@" + atIni, "a.txt"},
        .files = {ini, {atIni, "copies=2\n"}, {"a.txt", "1"}},
        .out = banner + printing("a.txt", 2),
        .exitStatus = 0,
        .runs = {translator("a.txt", {"@{short:" + atIni + "}"}), sender("0,7", tempFile, "27,80"),
                 sender("727,0", tempFile, "")},
        .remaining = {"a.txt", "tactform.ini", atIni},
    });
}

}  // namespace

std::vector<E2ECase> platformCases() {
    std::vector<E2ECase> cases = {
        // The whole 32-bit status is read as signed: an access violation is a failure...
        {
            .name = "SenderAccessViolationIsAFailure",
            .args = {"/RAW", "doc.brl"},
            .files = {ini, {"doc.brl", "raw"}},
            .environment = {{"RECORDER_SENDER_STATUS", "0xC0000005"}},
            .out = banner + printing("doc.brl", 1) + printingFailed,
            .exitStatus = 1,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        // No Windows file name holds a quote, so it is reported, as it came.
        {
            .name = "SendRawNameWithAQuoteCannotExist",
            .args = {"/RAW", "say \"hi\".brl"},
            .files = {ini},
            .out = banner,
            .err = notFound("say \"hi\".brl"),
            .exitStatus = 1,
            .remaining = {"tactform.ini"},
        },

        // Neither has a directory entry, and both exist.
        {
            .name = "DeviceAndDriveRootExist",
            .args = {"/RAW", "NUL", "C:\\"},
            .files = {ini},
            .out = banner + printing("NUL", 1) + banner + printing("C:\\", 1),
            .exitStatus = 0,
            .runs = {sender("0,0", "NUL", "27,80"), sender("0,0", "C:\\", "27,80")},
            .remaining = {"tactform.ini"},
        },
    };
    addNameCases(cases);
    // ...and any other status is success, 128 too, unlike on POSIX.
    for (const char* status : {"1", "128"}) {
        cases.push_back({
            .name = std::string("SenderStatus") + status + "IsSuccess",
            .args = {"/RAW", "doc.brl"},
            .files = {ini, {"doc.brl", "raw"}},
            .environment = {{"RECORDER_SENDER_STATUS", status}},
            .out = banner + printing("doc.brl", 1),
            .exitStatus = 0,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        });
    }
    // Ctrl+C while a copy is sent: no further copy, the temporary file goes, and the status is
    // that of a program ended by Ctrl+C. The event comes on a thread of its own, so the sender
    // lets it pass and takes long enough for it to arrive while the copy runs.
    cases.push_back({
        .name = "CtrlCDuringACopy",
        .args = {"a.txt", "/X:4"},
        .files = {ini, {"a.txt", "1"}},
        .environment = {{"RECORDER_SENDER_CTRL_EVENT", std::to_string(CTRL_C_EVENT)},
                        {"RECORDER_SENDER_SLEEP_MS", "1000"}},
        .out = banner + "Printing a.txt:\n* Copy 1 of 4...\n",
        .err = stopped("interrupted"),
        .exitStatus = static_cast<int>(0xC000013A),
        .runs = {translator("a.txt"), sender("0,7", tempFile, "27,80")},
        .remaining = {"a.txt", "tactform.ini"},
        .ownConsole = true,
    });
    return cases;
}
