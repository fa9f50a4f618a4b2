// Runs a program for a job (tactwrap, the PDF text program or the recognition program), its
// output read from pipes while it runs, and ends with the application however the application
// ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// What a child may use before it is ended; zero for no limit.
struct ChildLimits {
    unsigned long cpuSeconds = 0;   // processor time; past it the child gets SIGXCPU
    unsigned long memoryBytes = 0;  // address space; past it its allocations fail
    std::chrono::seconds wallTime{0};  // past it the child is killed
};

struct ChildRun {
    std::string program;                    // the program's path
    std::vector<std::string> args;          // without the program
    std::string workDir;                    // where it runs: the job's own folder
    std::vector<std::string> extraEnvironment;  // NAME=value, added to ours
    ChildLimits limits;
};

struct RunOutcome {
    int status = -1;        // exit status; -1 when it could not be started or was killed
    int signal = 0;         // the signal that ended it, if one did
    bool stopped = false;   // it was told to stop
    bool overWallTime = false;  // it was killed for running longer than its limit
    std::string lastError;  // the last line it wrote to standard error, if any
};

// Stops a job's child from another thread. stop() sends SIGTERM to the child alone: tactwrap
// takes it as its own stop, so that the copy under way ends as that ends it and no further
// copy starts. stopWholeGroup() sends it to the child's whole process group, the port sender too, so
// that nothing is left waiting on a line that does not take its bytes. A stop asked for before
// the child starts reaches it as it starts.
class StopSwitch {
public:
    void stop();
    void stopWholeGroup();
    bool stopped() const;

    // For the run: the child has started; it has been waited for.
    void started(pid_t pid);
    int waitFor();
    // For the run: the child has run out of time; it and its group end at once.
    void kill();

private:
    mutable std::mutex guard_;
    pid_t running_ = -1;  // until it has been waited for, so that its id cannot be reused
    bool stopped_ = false;
    bool all_ = false;
};

// Runs the program and waits for it and for every process that shares its output (tactwrap's
// port sender), so that none outlives the job. The child gets SIGTERM when the thread that
// runs it ends, as it does when the application is killed. Each line of its standard output
// goes to onOutputLine; stopSwitch stops it from elsewhere.
RunOutcome superviseChild(const ChildRun& run,
                          const std::function<void(std::string_view line)>& onOutputLine,
                          StopSwitch& stopSwitch);

// The path of the program named name that lies beside this one, as the application's own
// programs do in the build and in the install.
std::string programBesideThisOne(const std::string& name);
