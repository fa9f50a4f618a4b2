// Runs tactwrap with its console turned into messages for the CUPS log.
#pragma once

#include <csignal>
#include <string>
#include <vector>

struct RunOutcome {
    int status = -1;        // exit status; -1 when it could not be started or was killed
    std::string lastError;  // the last line it wrote to standard error, if any
};

// Runs program with args (args[0] is the program) in the current directory and waits for it.
// Each line of its standard output becomes an INFO: message and each line of its standard
// error an ERROR: message, unless the line already names its level. Once stopRequested is
// set, tactwrap is sent SIGTERM (it ends after the copy in progress) and is waited for.
RunOutcome runTactwrap(const std::string& program, const std::vector<std::string>& args,
                       const volatile std::sig_atomic_t& stopRequested);

// Writes one message for CUPS to standard error: "LEVEL: text".
void cupsMessage(const char* level, const std::string& text);
