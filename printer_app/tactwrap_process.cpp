/*
 * Runs tactwrap as a child process and follows it to its end. superviseTactwrap makes two pipes,
 * starts the child on them, hands on its output line by line and keeps its last error line, then
 * collects its exit status. The StopSwitch lets another thread end the run: it shares the child's
 * pid and the stop request under one mutex, and must learn the pid from started() before waitFor()
 * is called.
 */
#include "tactwrap_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// A child's output stream, cut into lines as it arrives.
struct Stream {
    int fd = -1;
    bool isError = false;
    // What has come since the last line end. Reads of "abc\nde" and "f\n" give the lines "abc" and
    // "def".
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
        // Ends a last line that came without a newline; if nothing was pending, this makes a blank
        // line, which is dropped below.
        stream.pending += '\n';
    }
    std::size_t end;
    while ((end = stream.pending.find('\n')) != std::string::npos) {
        // A view into pending, gone with the erase below: onOutputLine must copy what it wants to
        // keep.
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
            // The '=' is compared too: "PATH=/x" replaces "PATH=/bin" but leaves "PATHS=1". An old
            // entry left in would come first, and getenv would find it instead of the new one.
            if (entry.substr(0, nameEnd + 1) == std::string_view(x).substr(0, nameEnd + 1)) {
                replaced = true;
            }
        }
        if (!replaced) entries.emplace_back(entry);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

// The pointers lead into texts, which must stay unchanged until the spawn is done; the null ends
// the list, as exec requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

// posix_spawn, as the printer application has threads: a fork would copy their locks.
pid_t start(const TactwrapRun& run, int out, int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies at 1 and 2 lose the close-on-exec mark of the pipes, so they alone stay open in
    // tactwrap.
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    posix_spawn_file_actions_addchdir_np(&actions, run.workDir.c_str());

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The stop signals at their defaults and unblocked, so that tactwrap catches them itself;
    // in a group of its own, so that a signal meant for the application misses the job.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, number);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    // Without its flag, an attribute set above has no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                              POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> args{run.program};
    args.insert(args.end(), run.args.begin(), run.args.end());
    std::vector<std::string> environment = childEnvironment(run.extraEnvironment);
    std::vector<char*> argv = pointers(args), envp = pointers(environment);
    pid_t pid = -1;
    if (posix_spawn(&pid, run.program.c_str(), &actions, &attributes, argv.data(), envp.data()) !=
        0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

}  // namespace

void StopSwitch::stop() {
    std::lock_guard<std::mutex> lock(guard_);
    stopped_ = true;
    // The check matters: kill with -1 would signal every process it may reach.
    if (running_ > 0) kill(running_, SIGTERM);
}

bool StopSwitch::stopped() const {
    std::lock_guard<std::mutex> lock(guard_);
    return stopped_;
}

void StopSwitch::started(pid_t pid) {
    std::lock_guard<std::mutex> lock(guard_);
    running_ = pid;
    // A stop that came before the pid was known is carried out here.
    if (stopped_) kill(pid, SIGTERM);
}

int StopSwitch::waitFor() {
    // Held through the wait, so that stop() cannot signal a pid that has been collected and
    // perhaps given to another process.
    std::lock_guard<std::mutex> lock(guard_);
    int status = 0;
    while (waitpid(running_, &status, 0) < 0 && errno == EINTR) {
    }
    running_ = -1;
    return status;
}

RunOutcome superviseTactwrap(const TactwrapRun& run,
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
    // With a write end still open here, the reads would never come to end of file.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        outcome.lastError = "cannot start " + run.program + ": " + std::strerror(errno);
        return outcome;
    }

    stopSwitch.started(pid);
    // The port sender shares these pipes, so both ending means tactwrap's children are done.
    Stream streams[] = {{out[0], false, {}}, {err[0], true, {}}};
    // Both are read together: a child blocked on one full pipe would never end the other.
    while (streams[0].fd >= 0 || streams[1].fd >= 0) {
        pollfd fds[2];
        nfds_t count = 0;
        for (Stream& s : streams) {
            if (s.fd >= 0) fds[count++] = {s.fd, POLLIN, 0};
        }
        if (poll(fds, count, -1) <= 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            // Not tested for POLLIN alone, as a closed pipe may report only a hang-up; the read
            // then finds the end.
            if (fds[i].revents == 0) continue;
            for (Stream& s : streams) {
                if (s.fd == fds[i].fd) take(s, outcome, onOutputLine);
            }
        }
    }
    int status = stopSwitch.waitFor();
    // An exit code of 3 gives 3; an end by a signal gives -1.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.stopped = stopSwitch.stopped();
    return outcome;
}
