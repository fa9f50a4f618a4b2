/*
 * Starts a program as a child process with each standard stream arranged as the request asks, and
 * collects its exit status and output. The constructor writes the input file, queues the stream
 * changes, builds the argument list and environment, and spawns the child in a process group of
 * its own. wait() reaps the child and reads the captured files back. State carries the process id,
 * the input descriptor and the shared file name stem between those calls. Destruction kills
 * whatever is left of the group.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "process.h"

extern char** environ;

namespace {

// Begins with this process's own environment and overlays the request's entries in order, so a
// later entry of the same name wins. PATH from searchPath is set last and therefore overrides a
// PATH among those entries.
std::vector<std::string> childEnvironment(const ProcessRequest& request) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) entries.emplace_back(*e);
    auto set = [&](const std::string& name, const std::string& value) {
        for (std::string& entry : entries) {
            // The "=" is part of the comparison, so setting PATH does not overwrite an entry such
            // as PATHEXT=.
            if (entry.compare(0, name.size() + 1, name + "=") == 0) {
                entry = name + "=" + value;
                return;
            }
        }
        entries.push_back(name + "=" + value);
    };
    for (const auto& [name, value] : request.environment) set(name, value);
    if (!request.searchPath.empty()) set("PATH", request.searchPath);
    return entries;
}

// The pointers refer into the strings of texts, which must outlive the spawn and stay unchanged
// until then. The null pointer at the end is what marks the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

struct StartedProcess::State {
    ProcessRequest request;
    std::string base;  // the captured streams' names, without the ending
    // The parent's descriptor of the input file, held until destruction because wait() reads its
    // offset.
    int input = -1;
    pid_t pid = -1;    // -1 when it could not be started
    bool waited = false;
};

StartedProcess::StartedProcess(const ProcessRequest& request) : state_(std::make_unique<State>()) {
    state_->request = request;
    const std::string base = request.workDir + "/../" + request.captureName + ".";
    state_->base = base;
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before it is opened for reading.
    std::ofstream(base + "in", std::ios::binary) << request.stdinText;
    int input = open((base + "in").c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) throw std::runtime_error("cannot open " + base + "in");
    state_->input = input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<int> pipeEnds;  // writing ends of broken pipes, closed once the child has them
    auto connect = [&](int fd, Stream stream, const std::string& captureFile) {
        switch (stream) {
            case Stream::captured:
                if (fd == 0) {
                    // The duplicate shares its file offset with the parent's descriptor, which is
                    // how wait() can tell how far the child has read.
                    posix_spawn_file_actions_adddup2(&actions, input, 0);
                } else {
                    posix_spawn_file_actions_addopen(&actions, fd, captureFile.c_str(),
                                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
                }
                break;
            case Stream::closed: posix_spawn_file_actions_addclose(&actions, fd); break;
            case Stream::fullDisk:
                posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", O_WRONLY, 0);
                break;
            case Stream::brokenPipe: {
                int ends[2];
                if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
                close(ends[0]);  // nobody will ever read: every write fails at once
                posix_spawn_file_actions_adddup2(&actions, ends[1], fd);
                pipeEnds.push_back(ends[1]);
                break;
            }
        }
    };
    connect(0, request.input, "");
    connect(1, request.output, base + "out");
    if (request.mergeErrorIntoOutput) {
        // Has to follow the action that sets up descriptor 1. Both descriptors then share one file
        // offset, so output and errors land in the order written instead of overwriting each
        // other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        connect(2, request.error, base + "err");
    }
    // File actions run in the order added and before the program is executed: a relative program
    // path such as ../bin/NAME is thus resolved from workDir.
    posix_spawn_file_actions_addchdir_np(&actions, request.workDir.c_str());

    std::vector<std::string> argvTexts{request.program};
    argvTexts.insert(argvTexts.end(), request.args.begin(), request.args.end());
    std::string file = request.program;
    // A bare name is looked up through PATH by env(1), in the child's own environment.
    if (!request.searchPath.empty()) {
        file = "/usr/bin/env";
        argvTexts.insert(argvTexts.begin(), file);
    }
    if (!request.wrapper.empty()) {
        file = request.wrapper.front();
        // The wrapper goes in front of everything, env included: wrapper "W --", a search path and
        // program P give "W -- /usr/bin/env P args".
        argvTexts.insert(argvTexts.begin(), request.wrapper.begin(), request.wrapper.end());
    }
    std::vector<std::string> envTexts = childEnvironment(request);
    std::vector<char*> argv = pointers(argvTexts);
    std::vector<char*> envp = pointers(envTexts);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child the leader of a new group whose id is its pid. A signal a child
    // sends to its whole group then spares the test program, and the destructor can reach all
    // members through the negative pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETPGROUP));
    pid_t pid;
    int spawnError =
        posix_spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int end : pipeEnds) close(end);
    if (spawnError == 0) state_->pid = pid;
}

StartedProcess::~StartedProcess() {
    // What is left of the group: children of a killed run, or a run a failed test gave up on.
    if (state_->pid > 0) {
        ::kill(-state_->pid, SIGKILL);
        // Reaps the child just killed, unless an earlier wait() has done so.
        if (!state_->waited) wait();
    }
    close(state_->input);
}

void StartedProcess::kill() { ::kill(state_->pid, SIGKILL); }

void StartedProcess::sendSignal(int number) { ::kill(state_->pid, number); }

// Waits for the started process alone, not for children it leaves running. A further call reads
// the captured files again but reports no status, since a process can be reaped only once.
ProcessResult StartedProcess::wait() {
    const ProcessRequest& request = state_->request;
    ProcessResult result;
    if (state_->pid > 0 && !state_->waited) {
        state_->waited = true;
        int status;
        // A signal handled in the test program can interrupt waitpid, which is then simply called
        // again.
        while (waitpid(state_->pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.endSignal = WTERMSIG(status);
        if (request.input == Stream::captured) {
            result.stdinConsumed = static_cast<long>(lseek(state_->input, 0, SEEK_CUR));
        }
    }
    result.out = readWholeFile(state_->base + "out");
    if (!request.mergeErrorIntoOutput) result.err = readWholeFile(state_->base + "err");
    return result;
}


// Here a child receives its path unchanged, so expectedRuns() leaves argument 0 as it is and
// "{short:NAME}" turns into plain NAME.
std::string childArgumentZero(const std::string& path) { return path; }
