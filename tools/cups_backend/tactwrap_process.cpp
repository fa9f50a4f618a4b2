#include "tactwrap_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>

namespace {

constexpr int stopCheckMs = 200;

// A child's output stream, cut into lines as it arrives.
struct Stream {
    int fd = -1;
    const char* level;
    std::string pending;
};

bool hasLevel(std::string_view line) {
    for (std::string_view level : {"ERROR:", "WARNING:", "INFO:"}) {
        if (line.substr(0, level.size()) == level) return true;
    }
    return false;
}

void forwardLine(const Stream& stream, std::string line, RunOutcome& outcome) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) return;
    if (std::string_view(stream.level) == "ERROR") outcome.lastError = line;
    if (hasLevel(line)) {
        std::cerr << line << std::endl;
    } else {
        cupsMessage(stream.level, line);
    }
}

// Reads what is there and forwards the complete lines; at end of file, the rest too.
void take(Stream& stream, RunOutcome& outcome) {
    char buffer[4096];
    ssize_t n = read(stream.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n > 0) {
        stream.pending.append(buffer, static_cast<std::size_t>(n));
    } else {
        close(stream.fd);
        stream.fd = -1;
        stream.pending += '\n';
    }
    std::size_t end;
    while ((end = stream.pending.find('\n')) != std::string::npos) {
        forwardLine(stream, stream.pending.substr(0, end), outcome);
        stream.pending.erase(0, end + 1);
    }
}

}  // namespace

void cupsMessage(const char* level, const std::string& text) {
    std::cerr << level << ": " << text << std::endl;
}

RunOutcome runTactwrap(const std::string& program, const std::vector<std::string>& args,
                       const volatile std::sig_atomic_t& stopRequested) {
    RunOutcome outcome;
    int out[2], err[2];
    if (pipe(out) != 0) return outcome;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return outcome;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // CUPS stops a job by signalling the backend's whole process group, which would cut
        // the port sender off in the middle of a copy. In a group of its own, tactwrap hears
        // of the stop from us alone and lets the copy under way finish.
        setpgid(0, 0);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {nothing, out[0], out[1], err[0], err[1]}) close(fd);
        // The backend's own SIGTERM handler must not carry over.
        signal(SIGTERM, SIG_DFL);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        std::cerr << "ERROR: cannot start " << program << ": " << std::strerror(errno)
                  << std::endl;
        _exit(127);
    }
    if (pid > 0) setpgid(pid, pid);  // whichever runs first
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return outcome;
    }

    // The port sender shares these pipes, so both ending means tactwrap's children are done.
    Stream streams[] = {{out[0], "INFO", {}}, {err[0], "ERROR", {}}};
    bool stopForwarded = false;
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        if (stopRequested && !stopForwarded) {
            kill(pid, SIGTERM);
            stopForwarded = true;
        }
        pollfd fds[2];
        nfds_t count = 0;
        for (Stream& s : streams) {
            if (s.fd >= 0) fds[count++] = {s.fd, POLLIN, 0};
        }
        if (poll(fds, count, stopCheckMs) <= 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            for (Stream& s : streams) {
                if (s.fd == fds[i].fd) take(s, outcome);
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}
