// The cases only a POSIX build shows.
#include <csignal>

#include "e2e_case.h"
#include "e2e_expect.h"

namespace {

// A stop request while a child runs: the child ends (Ctrl+C reaches it too) or finishes (a
// signal to tactwrap alone), nothing further is started, the temporary file goes, and tactwrap
// ends by the same signal. Input files and a /FILE: output stay.
void addStopCases(std::vector<E2ECase>& cases) {
    const Files::value_type letter{"a.txt", "document A\n"};
    const std::string firstCopyOfFour = banner + "Printing a.txt:\n* Copy 1 of 4...\n";
    const std::vector<Args> firstCopy{translator("a.txt"), sender("0,7", tempFile, "27,80")};
    const Args inputsOnly{"a.txt", "tactform.ini"};
    struct During {
        const char* name;
        const char* variable;
        int signal;
        const char* reason;
    };
    const char* group = "RECORDER_SENDER_SIGNAL_GROUP";
    const char* parent = "RECORDER_SENDER_SIGNAL_PARENT";
    for (const During& d : {During{"CtrlCDuringACopy", group, SIGINT, "interrupted"},
                            During{"SigintToTactwrapDuringACopy", parent, SIGINT, "interrupted"},
                            During{"SigtermDuringACopy", parent, SIGTERM, "terminated"},
                            During{"SighupDuringACopy", group, SIGHUP, "console closed"}}) {
        E2ECase c{
            .name = d.name,
            .args = {"a.txt", "/X:4"},
            .files = {ini, letter},
            .environment = {{d.variable, std::to_string(d.signal)}},
            .out = firstCopyOfFour,
            .err = stopped(d.reason),
            .exitStatus = -1,
            .runs = firstCopy,
            .remaining = inputsOnly,
            .endSignal = d.signal,
        };
        // Signalled alone, tactwrap lets the copy that takes its time go to its end.
        if (d.variable == parent) {
            c.environment.emplace_back("RECORDER_SENDER_SLEEP_MS", "300");
            c.sent = "translated document A\n";
        }
        cases.push_back(c);
    }

    cases.push_back({
        .name = "CtrlCDuringTranslationSendsNothing",
        .args = {"a.txt", "b.txt"},
        .files = {ini, letter, {"b.txt", "2"}, {tempFile, "stale"}},
        .environment = {{"RECORDER_TRANSLATOR_SIGNAL_GROUP", std::to_string(SIGINT)}},
        .out = banner,
        .err = stopped("interrupted"),
        .exitStatus = -1,
        .runs = {translator("a.txt")},
        .remaining = {"a.txt", "b.txt", "tactform.ini"},
        .endSignal = SIGINT,
    });

    cases.push_back({
        .name = "StopKeepsTheOutputFile",
        .args = {"a.txt", "b.txt", "/FILE:out.brl"},
        .files = {ini, letter, {"b.txt", "2"}},
        .environment = {{"RECORDER_TRANSLATOR_SIGNAL_PARENT", std::to_string(SIGTERM)}},
        .out = banner,
        .err = stopped("terminated"),
        .exitStatus = -1,
        .runs = {translator("a.txt", {"/FILE:out.brl"}, "out.brl")},
        .remaining = {"a.txt", "b.txt", "out.brl", "tactform.ini"},
        .endSignal = SIGTERM,
    });

    cases.push_back({
        .name = "StopKeepsTheRawInput",
        .args = {"/RAW", "doc.brl", "/X:3"},
        .files = {ini, {"doc.brl", "raw"}},
        .environment = {{"RECORDER_SENDER_SIGNAL_PARENT", std::to_string(SIGTERM)}},
        .out = banner + "Printing doc.brl:\n* Copy 1 of 3...\n",
        .err = stopped("terminated"),
        .exitStatus = -1,
        .runs = {sender("0,7", "doc.brl", "27,80")},
        .remaining = {"doc.brl", "tactform.ini"},
        .endSignal = SIGTERM,
    });
}

// A full path begins with '/' here, as options do: one that is none of our options and has
// no ':' before its second '/' is a file, and options with a path as their value stay options.
void addFullPathCases(std::vector<E2ECase>& cases) {
    const Files::value_type letter{"letter.txt", "Dear reader"};
    const std::string fullPath = "{work}letter.txt";
    cases.push_back({
        .name = "FullPathIsPrintedWithItsCopies",
        .args = {fullPath, "/X:2"},
        .files = {ini, letter},
        .out = banner + printing(fullPath, 2),
        .exitStatus = 0,
        .runs = {translator(fullPath), sender("0,7", tempFile, "27,80"),
                 sender("727,0", tempFile, "")},
        .remaining = {"letter.txt", "tactform.ini"},
        .reads = Args{"Dear reader", "translated Dear reader", "translated Dear reader"},
    });
    cases.push_back({
        .name = "MissingFullPathIsReported",
        .args = {"/RAW", "{work}gone.brl", "doc.brl"},
        .files = {ini, {"doc.brl", "raw"}},
        .out = banner + banner + printing("doc.brl", 1),
        .err = notFound("{work}gone.brl"),
        .exitStatus = 1,
        .runs = {sender("0,0", "doc.brl", "27,80")},
        .remaining = {"doc.brl", "tactform.ini"},
    });
    const Args translatorOptions{"/TAB:/usr/share/liblouis/tables/de-g1.ctb", "/DS", "/CPL:32"};
    Args args{fullPath};
    args.insert(args.end(), translatorOptions.begin(), translatorOptions.end());
    cases.push_back({
        .name = "OptionsBesideAFullPathReachTheTranslatorAsTyped",
        .args = args,
        .files = {ini, letter},
        .out = banner + printing(fullPath, 1),
        .exitStatus = 0,
        .runs = {translator(fullPath, translatorOptions), sender("0,0", tempFile, "")},
        .remaining = {"letter.txt", "tactform.ini"},
    });
}

}  // namespace

std::vector<E2ECase> platformCases() {
    std::vector<E2ECase> cases = {
        // Only the low 8 bits of a status reach the parent; they are read as signed.
        {
            .name = "SenderStatus128IsNegative",
            .args = {"/RAW", "doc.brl"},
            .files = {ini, {"doc.brl", "raw"}},
            .environment = {{"RECORDER_SENDER_STATUS", "128"}},
            .out = banner + printing("doc.brl", 1) + printingFailed,
            .exitStatus = 1,
            .runs = {sender("0,0", "doc.brl", "27,80")},
            .remaining = {"doc.brl", "tactform.ini"},
        },

        {
            .name = "SendRawNameWithAQuote",
            .args = {"/RAW", "say \"hi\".brl"},
            .files = {ini, {"say \"hi\".brl", "raw"}},
            .out = banner + printing("say \"hi\".brl", 1),
            .exitStatus = 0,
            .runs = {sender("0,0", "say \"hi\".brl", "27,80")},
            .remaining = {"say \"hi\".brl", "tactform.ini"},
        },

        // A backslash is part of the name, not an escape: ab.txt is no match.
        {
            .name = "SendRawBackslashIsNoEscape",
            .args = {"/RAW", "a\\b.t?t"},
            .files = {ini, {"ab.txt", "1"}},
            .out = banner,
            .err = notFound("a\\b.t?t"),
            .exitStatus = 1,
            .remaining = {"ab.txt", "tactform.ini"},
        },
    };
    addStopCases(cases);
    addFullPathCases(cases);
    cases.insert(cases.end(), faultCases().begin(), faultCases().end());
    return cases;
}
