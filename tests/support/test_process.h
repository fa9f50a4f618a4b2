// Starts a program for a test, with its console captured: the way a user would for the
// end-to-end tests, through pipes and pseudo-terminals for the tools' tests.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Environment = std::vector<std::pair<std::string, std::string>>;

// What a standard stream of the program is connected to; on Windows always `captured`.
enum class Stream {
    captured,    // a file the harness reads afterwards (standard input: stdinText)
    piped,       // output and error: a pipe the harness empties while the program runs
    nullDevice,  // /dev/null: standard input at its end at once
    terminal,    // error: the request's terminal, emptied while the program runs
    closed,      // not open at all when the program starts
    fullDisk,    // /dev/full: every write fails for lack of space
    brokenPipe,  // a pipe whose reading end is already closed
};

// A pseudo-terminal as standard error: the program opens the device, and what it shows there
// is read from the controller side, which is non-blocking.
struct Terminal {
    std::string device;
    int controller = -1;
};

struct ProcessRequest {
    std::string program;            // path of the program file, or a bare name with searchPath
    std::vector<std::string> args;  // after argument 0, which is `program` as given
    std::string workDir;
    Environment environment;        // added to ours
    std::string stdinText;
    std::string searchPath;  // when set, `program` is looked up in this directory list
    bool mergeErrorIntoOutput = false;  // both streams into one file, as `> log 2>&1` does
    Stream input = Stream::captured;
    Stream output = Stream::captured;
    Stream error = Stream::captured;
    Terminal terminal;                 // for Stream::terminal
    std::vector<std::string> wrapper;  // a command that runs the program, e.g. valgrind
    // The captured streams are the files <captureDir>/<captureName>.in, .out and .err, on POSIX
    // for the owner alone (standard input may be a password). captureDir is a folder of the
    // test's own, named whenever a stream is captured.
    std::string captureDir;
    std::string captureName = "console";
    // Windows: a console of its own, shared with its children, so that a console control event
    // from one of them reaches them all but not the tests.
    bool ownConsole = false;
};

struct ProcessResult {
    int exitStatus = -1;  // -1 when it did not end normally
    int endSignal = 0;    // POSIX: the signal that ended it
    std::string out;
    std::string err;
    std::string received;     // what arrived meanwhile on the line given to waitReading
    long stdinConsumed = -1;  // bytes of standard input read, where the platform can tell
};

// A program started without waiting for it, so that a test can run two at once or stop one.
// On POSIX it leads a process group of its own, as a job in a terminal does, so that a signal
// to "the whole console" reaches it and its children but not the tests; whatever of that
// group is still running at the end is killed.
class StartedProcess {
public:
    explicit StartedProcess(const ProcessRequest& request);
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    // Ends the program itself at once, as SIGKILL or a crash does; its children go on.
    void kill();
#ifndef _WIN32
    // Sends a signal to the program alone.
    void sendSignal(int number);
    // Its process id; -1 when it could not be started.
    int pid() const;
    // The next line of piped standard output, without its line end; empty when none comes in
    // time.
    std::string readLine();
    // As wait(), also collecting what arrives meanwhile on the terminal line whose
    // non-blocking controller side is given.
    ProcessResult waitReading(int lineController);
#endif
    // Waits for the program to end and collects what it wrote. With streams read while it
    // runs, that includes what its own children wrote, and a program that takes unreasonably
    // long fails the test.
    ProcessResult wait();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// <captureDir>/<captureName>., to which each captured stream adds its ending.
inline std::string captureBase(const ProcessRequest& request) {
    if (request.captureDir.empty()) {
        throw std::invalid_argument(request.program + ": a captured stream needs a captureDir");
    }
    return request.captureDir + "/" + request.captureName + ".";
}

inline ProcessResult runProcess(const ProcessRequest& request) {
    return StartedProcess(request).wait();
}

// Argument 0 as a child that tactwrap starts by path receives it: the path itself, or on
// Windows its short (8.3) form, so that a blank in it cannot split it. Paths in UTF-8.
std::string childArgumentZero(const std::string& path);

// A whole file's bytes; empty when it cannot be read.
inline std::string textOfFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
