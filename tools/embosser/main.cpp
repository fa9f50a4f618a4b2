// A virtual embosser: opens a pseudo-terminal, prints the device path for the port sender, and
// reports what arrived once a job has ended (a trailer, then a quiet line), the line has been
// idle too long, or it is told to stop with SIGINT or SIGTERM.
//
// virtual-embosser [--braille FILE] [@name...]
// The pause command comes from tactform.ini in the current directory and the @name files, read
// as tactwrap reads them.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "byte_values.h"
#include "platform/console.h"
#include "embosser_file.h"
#include "pseudo_terminal.h"
#include "reception.h"
#include "settings/config_reader.h"

namespace {

constexpr int quietAfterTrailerMs = 2000;
constexpr int idleTimeoutMs = 60000;

volatile sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

struct Setup {
    std::string brailleFile;
    std::string pauseCommand;  // as bytes
};

// The options and the pause command the print will use; false after saying what is wrong.
bool readSetup(const std::vector<std::string>& arguments, Setup& setup) {
    std::vector<std::string> configArguments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--braille" && i + 1 < arguments.size()) {
            setup.brailleFile = arguments[++i];
        } else if (!arguments[i].empty() && arguments[i][0] == '@') {
            configArguments.push_back(arguments[i]);
        } else {
            std::cerr << "virtual-embosser: unexpected argument " << arguments[i] << "\n"
                      << "usage: virtual-embosser [--braille FILE] [@name...]\n";
            return false;
        }
    }
    TCommandline settings;
    StdConsole console;
    // A file that cannot be opened is said as tactwrap says it, and the defaults stand.
    if (readConfiguration(configArguments, settings, console) == SettingsStatus::invalidNumber) {
        return false;
    }
    applyPauseSwitch(settings);
    ByteValues pause = byteValues(commaSeparated(settings.pauseCommand));
    if (pause.badItem) {
        std::cerr << "virtual-embosser: pause command item \"" << *pause.badItem
                  << "\" is not a byte value 0-255\n";
        return false;
    }
    setup.pauseCommand.assign(pause.bytes.begin(), pause.bytes.end());
    return true;
}

// Reads what is waiting; false when the line failed.
bool readWaiting(int fd, std::string& received) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 && errno == EAGAIN;
        }
    }
}

bool jobEnded(const std::string& received) {
    std::size_t trailer = received.rfind(embosser_file::trailer);
    std::size_t header = received.rfind(embosser_file::signature);
    return trailer != std::string::npos && (header == std::string::npos || header < trailer);
}

// Receives until a stop request, the quiet time after a trailer or the idle timeout.
bool receiveBytes(const pseudo_terminal& line, std::string& received) {
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked except while waiting, so a stop request cannot slip in between check and wait.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    while (!stopRequested) {
        int waitMs = jobEnded(received) ? quietAfterTrailerMs : idleTimeoutMs;
        timespec timeout{waitMs / 1000, (waitMs % 1000) * 1000000L};
        pollfd poll{line.controller, POLLIN, 0};
        int ready = ppoll(&poll, 1, &timeout, &waitMask);
        if (ready == 0) break;
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && !readWaiting(line.controller, received)) return false;
    }
    // What the last sender wrote before we were told to stop is still waiting.
    return readWaiting(line.controller, received);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    Setup setup;
    if (!readSetup(arguments, setup)) return 2;
    pseudo_terminal line;
    if (pseudo_terminal_open(&line, O_NONBLOCK) != 0) {
        std::cerr << "virtual-embosser: cannot open a pseudo-terminal: " << std::strerror(errno)
                  << "\n";
        return 2;
    }
    std::cout << line.path << std::endl;

    std::string received;
    if (!receiveBytes(line, received)) {
        std::cerr << "virtual-embosser: reading the line failed: " << std::strerror(errno) << "\n";
        return 2;
    }
    Reception reception = receive(received, setup.pauseCommand);
    std::cout << "Pause command: "
              << (setup.pauseCommand.empty() ? "none" : byteList(setup.pauseCommand)) << "\n"
              << reception.report << "\n"
              << reception.braille << std::flush;
    if (!setup.brailleFile.empty()) {
        std::ofstream out(setup.brailleFile, std::ios::binary | std::ios::trunc);
        out << reception.braille;
        if (!out.flush()) {
            std::cerr << "virtual-embosser: cannot write " << setup.brailleFile << "\n";
            return 2;
        }
    }
    return reception.problems == 0 ? 0 : 1;
}
