/*
 * Shows how far a copy has gone as a single line on standard error. The constructor draws it,
 * update() redraws it over itself once the interval has passed or when forced, and the destructor
 * wipes it. The flag lineOnScreen is shared with clearAtOnce(), which may run inside a signal
 * handler and has no object to ask.
 */
#include "progress.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>

namespace {

constexpr auto redrawInterval = std::chrono::milliseconds(250);
// Back to the start of the line, and the end of a longer line drawn before wiped out; both
// together clear the line.
constexpr const char* returnToStart = "\r";
constexpr const char* eraseToEnd = "\x1b[K";
// An array and not a pointer, so that sizeof gives its length.
constexpr char clearLine[] = "\r\x1b[K";

volatile sig_atomic_t lineOnScreen = 0;

std::string twoDigits(int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// 0:05, 12:34, 1:02:03
std::string duration(int64_t seconds) {
    int64_t hours = seconds / 3600, minutes = seconds / 60 % 60;
    std::string clock = hours > 0 ? std::to_string(hours) + ":" + twoDigits(minutes)
                                  : std::to_string(minutes);
    return clock + ":" + twoDigits(seconds % 60);
}

}  // namespace

std::string progressLine(const std::string& port, int64_t sent, int64_t total,
                         std::chrono::milliseconds elapsed) {
    // A copy of no bytes counts as done, which also avoids dividing by zero.
    int64_t percent = total > 0 ? sent * 100 / total : 100;
    std::string line = port + " " + std::to_string(sent) + " of " + std::to_string(total) +
                       " bytes, " + std::to_string(percent) + "%";
    if (sent > 0 && elapsed.count() > 0) {
        // Rounded up, so that the last second still shows as one.
        int64_t leftMs = (total - sent) * elapsed.count() / sent;
        line += ", " + duration((leftMs + 999) / 1000) + " left";
    }
    return line;
}

Progress::Progress(const std::string& port, int64_t total)
    : port_(port), total_(total), shown_(isatty(STDERR_FILENO) == 1) {
    // Forced, because drawn_ starts out equal to start_ and the interval has not passed yet.
    update(0, true);
    lineOnScreen = shown_;
}

Progress::~Progress() {
    lineOnScreen = 0;
    if (shown_) std::cerr << clearLine << std::flush;
}

void Progress::clearAtOnce() {
    if (lineOnScreen) {
        // A plain write, since a stream must not be used in a signal handler; the 1 taken off is
        // the terminating zero.
        ssize_t ignored = ::write(STDERR_FILENO, clearLine, sizeof clearLine - 1);
        (void)ignored;
    }
}

void Progress::update(int64_t sent, bool force) {
    if (!shown_) return;
    Clock::time_point now = Clock::now();
    if (!force && now - drawn_ < redrawInterval) return;
    drawn_ = now;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
    std::cerr << returnToStart << "RAREDE: " << progressLine(port_, sent, total_, elapsed)
              << eraseToEnd << std::flush;
}
