#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/commandline.h"
#include "driver/console.h"
#include "driver/sibling_paths.h"

struct Job {
    const TCommandline& settings;
    const SiblingPaths& siblings;
    const std::vector<std::string>& passThrough;
    int32_t headerSize;  // bytes at the start of a translated file that only copy 1 may carry
};

// Processes every input file in the mode the settings name. Returns true when every file
// was handled as asked; failures are reported and the loop goes on with the next file.
bool runJobs(const Job& job, StdConsole& console);
