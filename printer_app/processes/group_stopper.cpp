#include "processes/group_stopper.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

int toStopper = -1;  // the write end of the pipe the watcher reads

// One record a group: '+' or '-' and the group's id. Fixed size, so that each write is whole.
struct Record {
    char change;
    pid_t group;
};

void send(char change, pid_t group) {
    if (toStopper < 0 || group <= 0) return;
    const Record record{change, group};
    ssize_t n;
    do {
        n = write(toStopper, &record, sizeof record);
    } while (n < 0 && errno == EINTR);
}

[[noreturn]] void watch(int fromApplication) {
    // The watcher outlives the application on purpose: the signals that end it must not end
    // the watcher before it has done its work.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(number, SIG_IGN);
    constexpr int most = 1024;
    pid_t groups[most];
    int count = 0;
    Record record;
    for (;;) {
        ssize_t n = read(fromApplication, &record, sizeof record);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof record)) break;
        if (record.change == '+' && count < most) {
            groups[count++] = record.group;
        } else if (record.change == '-') {
            for (int k = 0; k < count; ++k) {
                if (groups[k] == record.group) groups[k] = groups[--count];
            }
        }
    }
    for (int k = 0; k < count; ++k) kill(-groups[k], SIGTERM);
    _exit(0);
}

}  // namespace

void startGroupStopper() {
    int ends[2];
    if (pipe(ends) != 0) {
        std::perror("tactwrap-printer-app: cannot start the watcher of the jobs' processes");
        return;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("tactwrap-printer-app: cannot start the watcher of the jobs' processes");
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (pid == 0) {
        // Forked before the server opens its listeners, the watcher holds nothing of it but the
        // lock that `shutdown` waits for, which it keeps until it has stopped every group.
        close(ends[1]);
        watch(ends[0]);
    }
    close(ends[0]);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    toStopper = ends[1];
}

void noteJobGroup(pid_t group) { send('+', group); }

void forgetJobGroup(pid_t group) { send('-', group); }
