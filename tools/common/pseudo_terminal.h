/* A new pseudo-terminal standing in for a serial line, for the virtual embosser, the tools'
   tests and the benchmark's reader. Plain C, header only, so the benchmark compiles it with
   nothing else. Both sides are close-on-exec: a child that kept the controller would keep the
   line from hanging up when its owner closes it. */
#ifndef TACTWRAP_PSEUDO_TERMINAL_H
#define TACTWRAP_PSEUDO_TERMINAL_H

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

struct pseudo_terminal {
    int controller; /* where the bytes written to the device arrive */
    int device;     /* held open, so that writers coming and going never hang the line up */
    char path[64];  /* the device, for the writer to open */
};

/* Opens both sides; controller_flags is O_NONBLOCK for a controller read without waiting, or 0.
   0 on success; -1 with errno set, and nothing left open, on failure. */
static inline int pseudo_terminal_open(struct pseudo_terminal *line, int controller_flags) {
    line->device = -1;
    line->controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | controller_flags);
    if (line->controller < 0) return -1;
    const char *path = NULL;
    if (grantpt(line->controller) == 0 && unlockpt(line->controller) == 0 &&
        (path = ptsname(line->controller)) != NULL) {
        if (snprintf(line->path, sizeof line->path, "%s", path) >= (int)sizeof line->path) {
            errno = ENAMETOOLONG;
        } else {
            line->device = open(line->path, O_RDWR | O_NOCTTY | O_CLOEXEC);
            if (line->device >= 0) return 0;
        }
    }
    int error = errno;
    close(line->controller);
    line->controller = -1;
    errno = error;
    return -1;
}

/* Closes what is still open of both sides. */
static inline void pseudo_terminal_close(struct pseudo_terminal *line) {
    if (line->device >= 0) close(line->device);
    if (line->controller >= 0) close(line->controller);
    line->device = -1;
    line->controller = -1;
}

#endif
