#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "test_process.h"

extern char** environ;

namespace {

// Far beyond what any run needs; only there so that a fault cannot hang the suite.
constexpr auto hangGuard = std::chrono::seconds(30);
constexpr int pollMs = 50;
constexpr int noLine = -1;

// Appends what a pipe holds now; closes it at its end.
void takeFromPipe(int& fd, std::string& into) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
    }
}

// Appends whatever waits on the controller side of a terminal line.
void takeFromTerminal(int controller, std::string& into) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(controller, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> childEnvironment(const ProcessRequest& request) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) entries.emplace_back(*e);
    auto set = [&](const std::string& name, const std::string& value) {
        for (std::string& entry : entries) {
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

// A file only its owner may read, holding text.
void writeOwnersFile(const std::string& name, const std::string& text) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot make " + name);
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            throw std::runtime_error("cannot write " + name);
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

// Whether the program has ended, and how, into info. It is left a zombie: its pid, which is
// also its group's id, is then no other process's until the destructor has signalled the group
// and reaped it, however long a test keeps it.
bool ended(pid_t pid, bool block, siginfo_t& info) {
    info = {};
    const int options = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    while (waitid(P_PID, static_cast<id_t>(pid), &info, options) != 0) {
        if (errno != EINTR) return false;
    }
    return info.si_pid == pid;
}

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
    int input = -1;
    int output = -1, error = -1;  // our ends of piped streams, -1 once at their end
    std::string out, err;         // what came through pipes and the terminal so far
    pid_t pid = -1;               // -1 when it could not be started
    bool waited = false;          // its end is known; it is reaped by the destructor
};

StartedProcess::StartedProcess(const ProcessRequest& request) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.request = request;
    const bool captures = request.input == Stream::captured ||
                          request.output == Stream::captured ||
                          (request.error == Stream::captured && !request.mergeErrorIntoOutput);
    const std::string base = captures ? captureBase(request) : "";
    s.base = base;
    if (request.input == Stream::captured) {
        writeOwnersFile(base + "in", request.stdinText);
        s.input = open((base + "in").c_str(), O_RDONLY | O_CLOEXEC);
        if (s.input < 0) throw std::runtime_error("cannot open " + base + "in");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::vector<int> pipeEnds;  // the child's ends of pipes, closed here once it has them
    // A pipe into which the child writes as fd; our reading end.
    auto pipeFrom = [&](int fd) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        posix_spawn_file_actions_adddup2(&actions, ends[1], fd);
        pipeEnds.push_back(ends[1]);
        return ends[0];
    };
    auto connect = [&](int fd, Stream stream, const std::string& captureFile) {
        switch (stream) {
            case Stream::captured:
                if (fd == 0) {
                    posix_spawn_file_actions_adddup2(&actions, s.input, 0);
                } else {
                    posix_spawn_file_actions_addopen(&actions, fd, captureFile.c_str(),
                                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
                }
                break;
            case Stream::piped: {
                int ours = pipeFrom(fd);
                fcntl(ours, F_SETFL, O_NONBLOCK);
                (fd == 1 ? s.output : s.error) = ours;
                break;
            }
            case Stream::nullDevice:
                posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDONLY, 0);
                break;
            case Stream::terminal:
                posix_spawn_file_actions_addopen(&actions, fd, request.terminal.device.c_str(),
                                                 O_WRONLY | O_NOCTTY, 0);
                break;
            case Stream::closed: posix_spawn_file_actions_addclose(&actions, fd); break;
            case Stream::fullDisk:
                posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", O_WRONLY, 0);
                break;
            case Stream::brokenPipe:
                close(pipeFrom(fd));  // nobody will ever read: every write fails at once
                break;
        }
    };
    connect(0, request.input, "");
    connect(1, request.output, base + "out");
    if (request.mergeErrorIntoOutput) {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        connect(2, request.error, base + "err");
    }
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
        argvTexts.insert(argvTexts.begin(), request.wrapper.begin(), request.wrapper.end());
    }
    std::vector<std::string> envTexts = childEnvironment(request);
    std::vector<char*> argv = pointers(argvTexts);
    std::vector<char*> envp = pointers(envTexts);

    // A process group of its own, and the stop signals as a terminal gives them: a test run
    // from a script's background job would otherwise pass on Ctrl+C ignored.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF));
    pid_t pid;
    int spawnError =
        posix_spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    for (int end : pipeEnds) close(end);
    if (spawnError == 0) s.pid = pid;
}

StartedProcess::~StartedProcess() {
    State& s = *state_;
    // What is left of the group: children of a killed run, or a run a failed test gave up on.
    if (s.pid > 0) {
        ::kill(-s.pid, SIGKILL);
        while (waitpid(s.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    for (int fd : {s.input, s.output, s.error}) {
        if (fd >= 0) close(fd);
    }
}

void StartedProcess::kill() { ::kill(state_->pid, SIGKILL); }

void StartedProcess::sendSignal(int number) { ::kill(state_->pid, number); }

int StartedProcess::pid() const { return state_->pid; }

std::string StartedProcess::readLine() {
    State& s = *state_;
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    std::size_t end;
    while ((end = s.out.find('\n')) == std::string::npos && s.output >= 0 &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd p{s.output, POLLIN, 0};
        if (poll(&p, 1, pollMs) > 0) takeFromPipe(s.output, s.out);
    }
    if (end == std::string::npos) return "";
    std::string line = s.out.substr(0, end);
    s.out.erase(0, end + 1);
    return line;
}

ProcessResult StartedProcess::wait() { return waitReading(noLine); }

ProcessResult StartedProcess::waitReading(int lineController) {
    State& s = *state_;
    const ProcessRequest& request = s.request;
    const int terminal = request.error == Stream::terminal ? request.terminal.controller : -1;
    ProcessResult result;
    siginfo_t end{};
    if (s.pid > 0 && !s.waited) {
        if (s.output < 0 && s.error < 0 && terminal < 0 && lineController == noLine) {
            s.waited = ended(s.pid, true, end);
        }
        const auto deadline = std::chrono::steady_clock::now() + hangGuard;
        // The program's own children share its pipes, so their ends mean all have ended.
        while (!s.waited || s.output >= 0 || s.error >= 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << request.program << " did not end; killed";
                result.out = s.out;
                result.err = s.err;
                return result;  // the destructor kills it
            }
            std::vector<pollfd> fds;
            for (int fd : {s.output, s.error, terminal, lineController}) {
                if (fd >= 0) fds.push_back({fd, POLLIN, 0});
            }
            poll(fds.data(), fds.size(), pollMs);
            if (s.output >= 0) takeFromPipe(s.output, s.out);
            if (s.error >= 0) takeFromPipe(s.error, s.err);
            if (terminal >= 0) takeFromTerminal(terminal, s.err);
            if (lineController != noLine) takeFromTerminal(lineController, result.received);
            if (!s.waited) s.waited = ended(s.pid, false, end);
        }
        // A writer drains its line before it ends, so the last of it is waiting now.
        if (terminal >= 0) takeFromTerminal(terminal, s.err);
        if (lineController != noLine) takeFromTerminal(lineController, result.received);
        if (end.si_code == CLD_EXITED) result.exitStatus = end.si_status;
        if (end.si_code == CLD_KILLED || end.si_code == CLD_DUMPED) {
            result.endSignal = end.si_status;
        }
        if (request.input == Stream::captured) {
            result.stdinConsumed = static_cast<long>(lseek(s.input, 0, SEEK_CUR));
        }
    }
    result.out = request.output == Stream::captured ? textOfFile(s.base + "out") : s.out;
    if (request.error == Stream::captured && !request.mergeErrorIntoOutput) {
        result.err = textOfFile(s.base + "err");
    } else {
        result.err = s.err;
    }
    return result;
}


std::string childArgumentZero(const std::string& path) { return path; }
