#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

Pty::Pty() {
    // Kept from the children, so that closing it here hangs the line up.
    controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0 ||
        !ptsname(controller_)) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    path_ = ptsname(controller_);
    device_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (device_ < 0) throw std::runtime_error("cannot open " + path_);
}

Pty::~Pty() {
    close(device_);
    if (controller_ >= 0) close(controller_);
}

void Pty::takeWaiting(std::string& received) const {
    char buffer[4096];
    ssize_t n;
    while ((n = read(controller_, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    }
}

termios Pty::settings() const {
    termios t{};
    if (tcgetattr(device_, &t) != 0)
        throw std::runtime_error("cannot read the settings of " + path_);
    return t;
}

bool Pty::exclusive() const {
    int state = 0;
    if (ioctl(device_, TIOCGEXCL, &state) != 0)
        throw std::runtime_error("cannot read the exclusive mode of " + path_);
    return state != 0;
}

bool Pty::waitForBytes() const {
    pollfd p{controller_, POLLIN, 0};
    constexpr int guardMs = 30000;  // far beyond what a sender needs to start
    return poll(&p, 1, guardMs) == 1;
}

void Pty::hangUp() {
    close(controller_);
    controller_ = -1;
}
