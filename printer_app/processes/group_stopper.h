// The process groups of the jobs that run, stopped when the application ends however it ends.
// A death signal reaches tactwrap alone, and tactwrap lets the copy under way go to its end; a
// port sender on a line that takes no bytes would then wait for ever after a SIGKILL. A small
// process forked at start-up holds the list of groups and sends each SIGTERM once the pipe from
// the application closes, as it does when the application ends, by a signal or any other way.
#pragma once

#include <sys/types.h>

// Forks the watcher; call it before any thread starts and before the server opens its
// listeners. Without it the calls below do nothing.
void startGroupStopper();

void noteJobGroup(pid_t group);
void forgetJobGroup(pid_t group);
