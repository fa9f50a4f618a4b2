/*
 * Forks a program and gathers its standard output, standard error and, on request, the bytes
 * arriving on a pseudo-terminal into one Outcome. The constructor leaves the reading ends
 * non-blocking, and a descriptor of -1 means that stream has ended. readLine can take lines from
 * the front of the output while the child runs; finish then collects what is left and moves the
 * Outcome out, so it comes last and once. A child that finish has not reaped is killed by the
 * destructor.
 */
#include "child.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace {

// Far beyond what any run needs; only there so that a fault cannot hang the suite.
constexpr auto hangGuard = std::chrono::seconds(30);
// Limits each wait, so that the loops get to check the deadline, and finish the child's exit, even
// when no output arrives.
constexpr int pollMs = 50;

// Appends what is readable; false at end of file.
bool takeFrom(int& fd, std::string& into) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    // Nothing to read at the moment is not the end of the stream, so the descriptor stays open.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    close(fd);
    fd = -1;
    return false;
}

}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& dir, const Environment& environment, const Pty* terminal)
    : terminal_(terminal) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, 0);
        dup2(out[1], 1);
        // O_NOCTTY keeps the terminal from becoming the child's controlling terminal. O_CLOEXEC
        // drops this extra descriptor at exec, leaving just the copy on 2.
        int errorOut = terminal ? open(terminal->path().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)
                                : err[1];
        dup2(errorOut, 2);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The directory changes first, so a relative program path would be looked up from dir.
        if (chdir(dir.c_str()) == 0) execv(program.c_str(), argv.data());
        // Reached when chdir or execv fails. _exit skips the exit handlers and buffered output
        // copied from the test process.
        _exit(127);
    }
    // The parent must give up its writing ends, or the pipes would never reach end of file and
    // finish would wait until the hang guard.
    close(out[1]);
    close(err[1]);
    outFd_ = out[0];
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    if (terminal) {
        close(err[0]);
    } else {
        errFd_ = err[0];
        fcntl(errFd_, F_SETFL, O_NONBLOCK);
    }
}

Child::~Child() {
    // finish sets pid_ to -1 after reaping, so a process that has since been given the same number
    // is not killed.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) close(outFd_);
    if (errFd_ >= 0) close(errFd_);
}

std::string Child::readLine() {
    auto deadline = std::chrono::steady_clock::now() + hangGuard;
    std::size_t end;
    while ((end = outcome_.out.find('\n')) == std::string::npos && outFd_ >= 0 &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd p{outFd_, POLLIN, 0};
        if (poll(&p, 1, pollMs) > 0) takeFrom(outFd_, outcome_.out);
    }
    if (end == std::string::npos) return "";
    std::string line = outcome_.out.substr(0, end);
    // Text after the line end stays for the next call or for finish: from "a\nb" this returns "a"
    // and keeps "b". Lines taken here are missing from the final out.
    outcome_.out.erase(0, end + 1);
    return line;
}

void Child::signal(int number) const { kill(pid_, number); }

Outcome Child::finish(const Pty* line) {
    auto deadline = std::chrono::steady_clock::now() + hangGuard;
    int status = 0;
    bool ended = false;
    // The child's own children share its output pipes, so both ending means all have ended.
    while (!ended || outFd_ >= 0 || errFd_ >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "child did not end; killed";
            return std::move(outcome_);  // the destructor kills it
        }
        std::vector<pollfd> fds;
        if (outFd_ >= 0) fds.push_back({outFd_, POLLIN, 0});
        if (errFd_ >= 0) fds.push_back({errFd_, POLLIN, 0});
        if (line) fds.push_back({line->controller(), POLLIN, 0});
        if (terminal_) fds.push_back({terminal_->controller(), POLLIN, 0});
        poll(fds.data(), fds.size(), pollMs);
        if (outFd_ >= 0) takeFrom(outFd_, outcome_.out);
        if (errFd_ >= 0) takeFrom(errFd_, outcome_.err);
        // Emptying the line in every round keeps a sender from blocking once its buffer is full.
        if (line) line->takeWaiting(outcome_.received);
        if (terminal_) terminal_->takeWaiting(outcome_.err);
        if (!ended && waitpid(pid_, &status, WNOHANG) == pid_) ended = true;
    }
    pid_ = -1;  // reaped
    // The last sender drained the line before it ended, so everything is waiting now.
    if (line) line->takeWaiting(outcome_.received);
    if (terminal_) terminal_->takeWaiting(outcome_.err);
    outcome_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return std::move(outcome_);
}

Outcome run(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& dir, const Environment& environment, const Pty* line) {
    // The temporary Child lives until finish has returned, so a child that ran out of time is
    // killed before run returns.
    return Child(program, arguments, dir, environment).finish(line);
}
