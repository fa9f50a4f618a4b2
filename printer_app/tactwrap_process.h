// Runs tactwrap for a job, its output read from pipes while it runs.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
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

// Stops a job's tactwrap from another thread: SIGTERM, tactwrap's own stop, so that the copy
// under way ends as that ends it and no further copy starts. A stop asked for before tactwrap
// starts reaches it as it starts.
class StopSwitch {
public:
    void stop();
    bool stopped() const;

    // For the run: tactwrap has started; it has been waited for.
    void started(pid_t pid);
    int waitFor();

private:
    mutable std::mutex guard_;
    pid_t running_ = -1;  // until it has been waited for, so that its id cannot be reused
    bool stopped_ = false;
};

// Runs tactwrap and waits for it and for every process that shares its output (the port
// sender), so that none outlives the job. Each line of its standard output goes to
// onOutputLine; stopSwitch stops it from elsewhere.
RunOutcome superviseTactwrap(const TactwrapRun& run,
                             const std::function<void(std::string_view line)>& onOutputLine,
                             StopSwitch& stopSwitch);
