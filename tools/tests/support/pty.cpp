/*
 * Holds both ends of a pseudo-terminal: a program writes to the device by its path, and the test
 * reads those bytes from the controller. The settings and exclusive mode are queried through the
 * test's own descriptor of the device, so they can be checked during and after the program's run.
 */
#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

Pty::Pty() {
    if (pseudo_terminal_open(&line_, O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
}

Pty::~Pty() { pseudo_terminal_close(&line_); }

void Pty::takeWaiting(std::string& received) const {
    char buffer[4096];
    ssize_t n;
    // The controller is non-blocking, so the loop ends when nothing is waiting; an interrupted
    // read is tried again.
    while ((n = read(line_.controller, buffer, sizeof buffer)) > 0 ||
           (n < 0 && errno == EINTR)) {
        if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    }
}

termios Pty::settings() const {
    termios t{};
    if (tcgetattr(line_.device, &t) != 0)
        throw std::runtime_error("cannot read the settings of " + path());
    return t;
}

bool Pty::exclusive() const {
    int state = 0;
    if (ioctl(line_.device, TIOCGEXCL, &state) != 0)
        throw std::runtime_error("cannot read the exclusive mode of " + path());
    return state != 0;
}

bool Pty::waitForBytes() const {
    pollfd p{line_.controller, POLLIN, 0};
    constexpr int guardMs = 30000;  // far beyond what a sender needs to start
    return poll(&p, 1, guardMs) == 1;
}

void Pty::hangUp() {
    close(line_.controller);
    // Nothing can be read after this: takeWaiting would add nothing, and waitForBytes would sit
    // out its 30 seconds.
    line_.controller = -1;
}
