// What the case tables build their expectations from.
#pragma once

#include <string>

#include "e2e_case.h"
#include "settings/help.h"

// Builds the exact console text and child command lines that the case tables list as expected. A
// case joins the text pieces in the order they should appear, so each piece carries its own line
// ends, and it lists one argument list per child run. The lists start with "{bin}", which stands
// for the folder of the programs, as that differs from run to run.
inline const std::string banner = "TACTWRAP\n--------\n";
inline std::string cannotOpen(const std::string& configurationFile) {
    return "ERROR: Cannot open configuration file " + configurationFile + "\n";
}
inline const std::string noIni = cannotOpen("tactform.ini");
// Settings read before the skip still hold: after "pausecommand=27,80" and a 10 MB line, the
// sender still gets 27,80, while a "copies=5" below has no effect.
inline const std::string fishy = "Configuration file seems fishy. Skipped reading!\n";
inline const std::string cannotWrite = "ERROR: Cannot write to standard output\n";
// The translator left no output: the lines for translate-and-send and for translate-only.
inline std::string notPrinted(const std::string& name) {
    return "Tactform could not properly process file " + name + "...\nPrinting is aborted!\n";
}
inline std::string notTranslated(const std::string& name) {
    return "Tactform could not properly process file " + name + "...\nProgram is aborted!\n";
}
inline std::string notFound(const std::string& name) {
    return "Tactform could not find file " + name + "...\nPrinting is aborted!\n";
}
inline std::string stopped(const std::string& reason) {
    return "Printing stopped: " + reason + "\n";
}
inline const std::string pauseWarning =
    "WARNING: Pause is enabled while pauseCommand in INI file is empty\n";
inline const std::string printingFailed =
    "-> An error occurred during printing! Please check the connection\n"
    "   towards the printer. Also check the settings you have entered\n"
    "   at the command line!\n";
inline const std::string tempFile = "TFMTMP01.TFM";
// The configuration most cases run with: a section header, CR LF line ends and a trailing
// comma, as files shared with the translator are written; and the same setting plainly.
inline const Files::value_type ini{"tactform.ini", "[tactform]\r\npausecommand=27,80,\r\n"};
inline const Files::value_type plainIni{"tactform.ini", "pausecommand=27,80\n"};

inline std::string helpScreen() {
    std::string screen;
    for (std::string_view line : helpLines) screen += std::string(line) + "\n";
    return screen;
}

inline std::string copies(int count) {
    std::string lines;
    // A count of 0 gives no lines, so with /X:0 only the heading from printing() is left.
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
    // Options handed on stand before the fixed ones, so /FILE:out appears twice: a.txt /FILE:out
    // /BATCH /FILE:out /X:1.
    run.insert(run.end(), passThrough.begin(), passThrough.end());
    run.insert(run.end(), {"/BATCH", "/FILE:" + output, "/X:1"});
    return run;
}

inline Args sender(const std::string& trim, const std::string& file, const std::string& footer,
            const std::string& port = "COM1") {
    // COPIES stays 1 because each copy is a run of its own. Two translated copies are "0,7" with
    // footer 27,80, then "727,0" with an empty footer.
    return {"{bin}RAREDE.EXE", "PORT=" + port, "BAUD=19200", "PARITY=NONE", "DATA=8", "XON=ON",
            "COPIES=1", "DEBUG=OFF", "TRIM=" + trim, file, "FOOTER=" + footer};
}

inline Args manyTimes(const std::string& argument, int count) {
    // The count must not be negative, as the cast would turn -1 into a huge size.
    return Args(static_cast<std::size_t>(count), argument);
}
