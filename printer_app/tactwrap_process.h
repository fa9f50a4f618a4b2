// Runs tactwrap for a job, its output read from pipes while it runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TactwrapRun {
    std::string program;                    // tactwrap's path
    std::vector<std::string> args;          // without the program
    std::string workDir;                    // where it runs: the job's own folder
    std::vector<std::string> extraEnvironment;  // NAME=value, added to ours
};

struct RunOutcome {
    int status = -1;        // exit status; -1 when it could not be started or was killed
    bool stopped = false;   // it was told to stop
    std::string lastError;  // the last line it wrote to standard error, if any
};

// Runs tactwrap and waits for it and for every process that shares its output (the port
// sender). Each line of its standard output goes to onOutputLine. Once shouldStop answers
// true, tactwrap gets SIGTERM, its own stop: the copy under way ends as that ends it, and no
// further copy starts.
RunOutcome runTactwrap(const TactwrapRun& run,
                       const std::function<void(std::string_view line)>& onOutputLine,
                       const std::function<bool()>& shouldStop);

// "Copy 2 of 3" from tactwrap's line "* Copy 2 of 3..."; nothing for other lines.
std::optional<std::string> copyProgress(std::string_view line);
