// The cases only a POSIX build shows.
#include "e2e_case.h"
#include "e2e_expect.h"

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
    cases.insert(cases.end(), faultCases().begin(), faultCases().end());
    return cases;
}
