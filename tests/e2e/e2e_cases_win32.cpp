// The cases only a Windows build shows.
#include <windows.h>

#include "e2e_case.h"
#include "e2e_expect.h"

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
