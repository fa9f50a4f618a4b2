#include "pty.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

Pty::Pty() {
    controller_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0 ||
        !ptsname(controller_)) {
        throw std::runtime_error("cannot open a pseudo-terminal");
    }
    path_ = ptsname(controller_);
    device_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    if (device_ < 0) throw std::runtime_error("cannot open " + path_);
}

Pty::~Pty() {
    close(device_);
    close(controller_);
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
