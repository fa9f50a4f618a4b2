// Building blocks of the expected console text and child runs, shared by the case tables.
#pragma once

#include <string>

#include "e2e_case.h"

// Supplies expected console text and child argument lists as pieces that a case joins in order.
// The names are also defined in e2e_expect.h, so one source file can include either header but not
// both, and in one program the paired definitions must stay the same.
inline const std::string banner = "TACTWRAP\n--------\n";
inline const std::string pauseWarning =
    "WARNING: Pause is enabled while pauseCommand in INI file is empty\n";
inline const std::string printingFailed =
    "-> An error occurred during printing! Please check the connection\n"
    "   towards the printer. Also check the settings you have entered\n"
    "   at the command line!\n";
inline const std::string tempFile = "TFMTMP01.TFM";

inline std::string copies(int count) {
    std::string lines;
    // Counts from 1 as the program prints it: 2 gives "Copy 1 of 2" and "Copy 2 of 2".
    for (int k = 1; k <= count; ++k) {
        lines += "* Copy " + std::to_string(k) + " of " + std::to_string(count) + "...\n";
    }
    return lines;
}

inline std::string printing(const std::string& name, int count) {
    return "Printing " + name + ":\n" + copies(count);
}

inline Args translator(const std::string& input, const Args& passThrough = {},
                       const std::string& output = tempFile) {
    Args run{"{bin}tactform.exe", input};
    run.insert(run.end(), passThrough.begin(), passThrough.end());
    // The output name defaults to the temporary file, which the sender is then given as its input.
    run.insert(run.end(), {"/BATCH", "/FILE:" + output, "/X:1"});
    return run;
}

inline Args sender(const std::string& trim, const std::string& file, const std::string& footer,
                   const std::string& port = "COM1") {
    // Order matters here: the file stands between TRIM and FOOTER, and an empty footer still
    // leaves "FOOTER=".
    return {"{bin}RAREDE.EXE", "PORT=" + port, "BAUD=19200", "PARITY=NONE", "DATA=8", "XON=ON",
            "COPIES=1", "DEBUG=OFF", "TRIM=" + trim, file, "FOOTER=" + footer};
}

inline Args manyTimes(const std::string& argument, int count) {
    return Args(static_cast<std::size_t>(count), argument);
}
