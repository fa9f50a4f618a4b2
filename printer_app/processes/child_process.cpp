#include "processes/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "processes/group_stopper.h"
#include "platform/platform.h"

extern char** environ;

namespace {

// A child's output stream, cut into lines as it arrives.
struct Stream {
    int fd = -1;
    bool isError = false;
    std::string pending;
};

std::string_view withoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Reads what is there and hands on the complete lines; at end of file, the rest too.
void take(Stream& stream, RunOutcome& outcome,
          const std::function<void(std::string_view)>& onOutputLine) {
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
        std::string_view line = withoutLineEnd(std::string_view(stream.pending).substr(0, end));
        if (line.find_first_not_of(' ') != std::string_view::npos) {
            if (stream.isError) {
                outcome.lastError = line;
            } else {
                onOutputLine(line);
            }
        }
        stream.pending.erase(0, end + 1);
    }
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        bool replaced = false;
        for (const std::string& x : extra) {
            std::size_t nameEnd = x.find('=');
            if (entry.substr(0, nameEnd + 1) == std::string_view(x).substr(0, nameEnd + 1)) {
                replaced = true;
            }
        }
        if (!replaced) entries.emplace_back(entry);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

void limit(int resource, rlim_t soft, rlim_t hard) {
    rlimit value{soft, hard};
    setrlimit(resource, &value);
}

// Everything the child needs is made before the fork: the application has threads, so between
// fork and exec the child makes only async-signal-safe calls (another thread may have held
// malloc's lock). What went wrong before the exec comes back through a pipe as an errno.
pid_t start(const ChildRun& run, int out, int err) {
    std::vector<std::string> args{run.program};
    args.insert(args.end(), run.args.begin(), run.args.end());
    std::vector<std::string> environment = childEnvironment(run.extraEnvironment);
    std::vector<char*> argv = pointers(args), envp = pointers(environment);
    const char* program = run.program.c_str();
    const char* workDir = run.workDir.c_str();
    const ChildLimits limits = run.limits;
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t parent = getpid();

    // No signal handler of ours may run in the child: a stop that comes meanwhile waits until
    // the child has the default handlers, and then ends it.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t pid = fork();
    if (pid == 0) {
        // It ends when the thread that started it ends, however the application ended;
        // an application that died before this line is not there to tell it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        // In a group of its own, so that a signal meant for the application misses the job,
        // and the job's whole group can be stopped.
        setpgid(0, 0);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(number, &byDefault, nullptr);
        int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);  // fd 0 alone outlives the exec
        if (devNull < 0 || dup2(devNull, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(workDir) != 0) {
            int error = errno;
            (void)!write(report[1], &error, sizeof error);
            _exit(127);
        }
        if (limits.cpuSeconds) limit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 5);
        if (limits.memoryBytes) limit(RLIMIT_AS, limits.memoryBytes, limits.memoryBytes);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(program, argv.data(), envp.data());
        int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        errno = forkError;
        return -1;
    }
    // Here too, so that a stop sent to the group at once finds it.
    setpgid(pid, pid);
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n > 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        errno = error;
        return -1;
    }
    return pid;
}

}  // namespace

void StopSwitch::stop() {
    std::lock_guard<std::mutex> lock(guard_);
    stopped_ = true;
    if (running_ > 0) ::kill(all_ ? -running_ : running_, SIGTERM);
}

void StopSwitch::stopWholeGroup() {
    std::lock_guard<std::mutex> lock(guard_);
    stopped_ = all_ = true;
    if (running_ > 0) ::kill(-running_, SIGTERM);
}

void StopSwitch::kill() {
    std::lock_guard<std::mutex> lock(guard_);
    if (running_ > 0) ::kill(-running_, SIGKILL);
}

bool StopSwitch::stopped() const {
    std::lock_guard<std::mutex> lock(guard_);
    return stopped_;
}

void StopSwitch::started(pid_t pid) {
    std::lock_guard<std::mutex> lock(guard_);
    running_ = pid;
    if (stopped_) ::kill(all_ ? -pid : pid, SIGTERM);
}

int StopSwitch::waitFor() {
    std::lock_guard<std::mutex> lock(guard_);
    int status = 0;
    while (waitpid(running_, &status, 0) < 0 && errno == EINTR) {
    }
    running_ = -1;
    return status;
}

RunOutcome superviseChild(const ChildRun& run,
                          const std::function<void(std::string_view line)>& onOutputLine,
                          StopSwitch& stopSwitch) {
    RunOutcome outcome;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return outcome;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return outcome;
    }
    pid_t pid = start(run, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        outcome.lastError = "cannot start " + run.program + ": " + std::strerror(errno);
        return outcome;
    }

    stopSwitch.started(pid);
    noteJobGroup(pid);
    using Clock = std::chrono::steady_clock;
    const bool timed = run.limits.wallTime.count() > 0;
    const Clock::time_point deadline = Clock::now() + run.limits.wallTime;
    // The port sender shares these pipes, so both ending means tactwrap's children are done.
    Stream streams[] = {{out[0], false, {}}, {err[0], true, {}}};
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (Stream& s : streams) {
            if (s.fd >= 0) fds[count++] = {s.fd, POLLIN, 0};
        }
        int timeout = -1;
        if (timed && !outcome.overWallTime) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        int ready = poll(fds, count, timeout);
        if (ready == 0 && timeout >= 0) {
            outcome.overWallTime = true;
            stopSwitch.kill();
        }
        if (ready <= 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            for (Stream& s : streams) {
                if (s.fd == fds[i].fd) take(s, outcome, onOutputLine);
            }
        }
    }
    int status = stopSwitch.waitFor();
    forgetJobGroup(pid);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    outcome.stopped = stopSwitch.stopped();
    return outcome;
}

std::string programBesideThisOne(const std::string& name) {
    return (std::filesystem::path(platform::ownExecutablePath(nullptr)).parent_path() / name)
        .string();
}
