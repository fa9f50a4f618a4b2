/*
 * Holds a serial device for one sender, sets it to raw output and puts its old settings back at
 * the end. The constructor opens and locks the line through take(), saves the settings in found_,
 * and only then changes anything. Each failure goes into error_ and, during setup, closes the line
 * again. After that, write() and drain() send the bytes, and unsent() tells how many are still
 * queued.
 */
#include "serial_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// How often to try again to open a line that another sender holds in exclusive mode.
constexpr auto busyRetryInterval = std::chrono::milliseconds(200);

constexpr std::pair<int32_t, speed_t> speeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// Indexed by data bits minus 5: 8 data bits take entry 3, CS8.
constexpr tcflag_t characterSizes[] = {CS5, CS6, CS7, CS8};

const char* parityName(Parity parity) {
    switch (parity) {
        case Parity::odd: return "odd parity";
        case Parity::even: return "even parity";
        case Parity::none: break;
    }
    return "no parity";
}

}  // namespace

std::optional<speed_t> speedFor(int32_t baudRate) {
    for (const auto& [rate, speed] : speeds) {
        if (rate == baudRate) return speed;
    }
    return std::nullopt;
}

std::string describe(const LineSettings& line) {
    return std::to_string(line.baudRate) + " baud, " + std::to_string(line.dataBits) +
           " data bits, " + parityName(line.parity) + ", 1 stop bit, XON/XOFF " +
           (line.xonXoff ? "on" : "off");
}

SerialLine::SerialLine(const std::string& device, const LineSettings& line,
                       const std::function<void()>& whenBusy)
    : device_(device) {
    if (!take(whenBusy)) return;
    termios t{};
    if (tcgetattr(fd_, &t) != 0) {
        fail("cannot read the line settings of");
        return;
    }
    // Saved before exclusive mode is taken, because putBack() does nothing until found_ is set.
    found_ = t;
    if (ioctl(fd_, TIOCEXCL) != 0) {
        fail("cannot take exclusive use of");
        return;
    }
    // Turns off the translation of incoming bytes, and software flow control until it is asked for
    // below.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
    // Without output processing the bytes go out as they are; otherwise the terminal driver could
    // turn a line feed into two bytes.
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // The character size is a field of several bits, so the old one must be cleared before the new
    // one is or-ed in. Clearing CSTOPB gives the 1 stop bit that describe() reports.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
#ifdef CRTSCTS
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
#endif
    // CLOCAL makes the line ignore the modem's carrier signal.
    t.c_cflag |= characterSizes[line.dataBits - 5] | CREAD | CLOCAL;
    if (line.parity != Parity::none) t.c_cflag |= PARENB;
    if (line.parity == Parity::odd) t.c_cflag |= PARODD;
    if (line.xonXoff) t.c_iflag |= IXON | IXOFF;
    speed_t speed = *speedFor(line.baudRate);
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0 ||
        tcsetattr(fd_, TCSANOW, &t) != 0) {
        fail("cannot set the line settings of");
        return;
    }
    int flags = fcntl(fd_, F_GETFL);
    // With the flag left on, a full queue would make a write fail with EAGAIN, which write()
    // treats as an error instead of waiting.
    if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        fail("cannot switch to blocking writes on");
    }
}

SerialLine::~SerialLine() { release(); }

bool SerialLine::take(const std::function<void()>& whenBusy) {
    // Shared by both waits below, so whenBusy is called at most once.
    bool told = false;
    auto busy = [&] {
        if (!told) whenBusy();
        told = true;
    };
    // Non-blocking open, so a port without carrier does not hang us; writes block again later.
    // Exclusive mode refuses the open to all but root while another sender has the line.
    while ((fd_ = ::open(device_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK)) < 0 &&
           errno == EBUSY) {
        busy();
        std::this_thread::sleep_for(busyRetryInterval);
    }
    if (fd_ < 0) {
        error_ = "cannot open " + device_ + ": " + std::strerror(errno);
        return false;
    }
    // Also keeps out senders that exclusive mode lets through. The first try does not wait, to
    // find out whether the user must be told; the second waits and starts over after a signal.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        int result = -1;
        if (errno == EWOULDBLOCK) {
            busy();
            while ((result = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
            }
        }
        if (result != 0) {
            fail("cannot lock");
            return false;
        }
    }
    return true;
}

void SerialLine::release() {
    // Makes a second call harmless: after fail() has released the line, the destructor calls this
    // again.
    if (fd_ < 0) return;
    // Needs the descriptor, so it goes before the close.
    putBack();
    ::close(fd_);  // which drops the lock
    fd_ = -1;
}

void SerialLine::putBack() const {
    if (!found_) return;  // nothing of the line was changed yet
    tcsetattr(fd_, TCSANOW, &*found_);
    // Exclusive mode would outlive our close while another process holds the line open.
    ioctl(fd_, TIOCNXCL);
}

void SerialLine::putBackAtOnce() const {
    // The rest of a copy that was stopped would go out with the settings put back.
    if (found_) tcflush(fd_, TCOFLUSH);
    putBack();
}

void SerialLine::fail(const std::string& what) {
    // The message is built first, because the calls in release() can change errno.
    error_ = what + " " + device_ + ": " + std::strerror(errno);
    release();
}

bool SerialLine::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error_ = "cannot write to " + device_ + ": " +
                     (written < 0 ? std::strerror(errno) : "nothing was taken");
            return false;
        }
        // The system may take only part: of 100 bytes it might accept 60, and the next round
        // offers the other 40. written_ grows with each part, so it is right even if a later one
        // fails.
        bytes.remove_prefix(static_cast<std::size_t>(written));
        written_ += written;
    }
    return true;
}

bool SerialLine::drain() {
    while (tcdrain(fd_) != 0) {
        if (errno != EINTR) {
            error_ = "cannot drain " + device_ + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

int64_t SerialLine::unsent() const {
    int queued = 0;
    // When the device cannot tell, 0 is returned, as if all had gone out, so a caller waiting for
    // the queue to empty does not wait forever.
    return ioctl(fd_, TIOCOUTQ, &queued) == 0 ? queued : 0;
}
