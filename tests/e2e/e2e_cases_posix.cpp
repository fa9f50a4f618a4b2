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
        E2ECase c{d.name, {"a.txt", "/X:4"}, {ini, letter},
                  {{d.variable, std::to_string(d.signal)}},
                  firstCopyOfFour, std::string("Printing stopped: ") + d.reason + "\n", -1,
                  firstCopy, inputsOnly};
        c.endSignal = d.signal;
        // Signalled alone, tactwrap lets the copy that takes its time go to its end.
        if (d.variable == parent) {
            c.environment.emplace_back("RECORDER_SENDER_SLEEP_MS", "300");
            c.sent = "translated document A\n";
        }
        cases.push_back(c);
    }

    E2ECase translating{"CtrlCDuringTranslationSendsNothing", {"a.txt", "b.txt"},
                        {ini, letter, {"b.txt", "2"}, {tempFile, "stale"}},
                        {{"RECORDER_TRANSLATOR_SIGNAL_GROUP", std::to_string(SIGINT)}},
                        banner, "Printing stopped: interrupted\n", -1, {translator("a.txt")},
                        {"a.txt", "b.txt", "tactform.ini"}};
    translating.endSignal = SIGINT;
    cases.push_back(translating);

    E2ECase output{"StopKeepsTheOutputFile", {"a.txt", "b.txt", "/FILE:out.brl"},
                   {ini, letter, {"b.txt", "2"}},
                   {{"RECORDER_TRANSLATOR_SIGNAL_PARENT", std::to_string(SIGTERM)}},
                   banner, "Printing stopped: terminated\n", -1,
                   {translator("a.txt", {"/FILE:out.brl"}, "out.brl")},
                   {"a.txt", "b.txt", "out.brl", "tactform.ini"}};
    output.endSignal = SIGTERM;
    cases.push_back(output);

    E2ECase raw{"StopKeepsTheRawInput", {"/RAW", "doc.brl", "/X:3"}, {ini, {"doc.brl", "raw"}},
                {{"RECORDER_SENDER_SIGNAL_PARENT", std::to_string(SIGTERM)}},
                banner + "Printing doc.brl:\n* Copy 1 of 3...\n", "Printing stopped: terminated\n",
                -1, {sender("0,7", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}};
    raw.endSignal = SIGTERM;
    cases.push_back(raw);
}

}  // namespace

std::vector<E2ECase> platformCases() {
    std::vector<E2ECase> cases = {
        // Only the low 8 bits of a status reach the parent; they are read as signed.
        {"SenderStatus128IsNegative", {"/RAW", "doc.brl"}, {ini, {"doc.brl", "raw"}},
         {{"RECORDER_SENDER_STATUS", "128"}},
         banner + printing("doc.brl", 1) + printingFailed, "", 1,
         {sender("0,0", "doc.brl", "27,80")}, {"doc.brl", "tactform.ini"}},

        {"SendRawNameWithAQuote", {"/RAW", "say \"hi\".brl"},
         {ini, {"say \"hi\".brl", "raw"}}, {},
         banner + printing("say \"hi\".brl", 1), "", 0,
         {sender("0,0", "say \"hi\".brl", "27,80")}, {"say \"hi\".brl", "tactform.ini"}},

        // A backslash is part of the name, not an escape: ab.txt is no match.
        {"SendRawBackslashIsNoEscape", {"/RAW", "a\\b.t?t"}, {ini, {"ab.txt", "1"}}, {}, banner,
         "Tactform could not find file a\\b.t?t...\nPrinting is aborted!\n", 1, {},
         {"ab.txt", "tactform.ini"}},
    };
    addStopCases(cases);
    cases.insert(cases.end(), faultCases().begin(), faultCases().end());
    return cases;
}
