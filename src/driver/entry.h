#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

// Standard output that cannot be written is said once on standard error and leaves the status
// as the files make it: the paper came out, and a script that reprints on failure must not
// print twice.
enum ExitStatus {
    exitSuccess = 0,        // every input file handled as asked, or help shown
    exitFailure = 1,        // at least one input file was not printed or translated
    exitInvalidNumber = 2,  // a setting was not a valid number; nothing was run or deleted
};

// The whole run. ownPath is the full path of this program's own file; arguments is the
// command line without it.
int runTactwrap(const std::string& ownPath, const std::vector<std::string>& arguments,
                StdConsole& console);
