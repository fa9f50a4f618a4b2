#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/commandline.h"
#include "platform/console.h"
#include "driver/sibling_paths.h"

// What the whole run works with, settled before the first file.
struct RunContext {
    const TCommandline& settings;
    const SiblingPaths& siblings;
    const std::vector<std::string>& passThrough;
    int32_t headerWithReset;  // bytes at the start of a translated file that only copy 1 may carry
};

// Processes every input file in the mode the settings name. Returns true when every file
// was handled as asked; failures are reported and the loop goes on with the next file. After
// a stop request no further file or copy is started, and false is returned.
bool runJobs(const RunContext& run, StdConsole& console);
