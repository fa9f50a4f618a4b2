// How far a copy has gone out, as one line on standard error redrawn in place. Only a person
// at a terminal wants it: with standard error anywhere else (a log, CUPS) nothing is written.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class Progress {
public:
    // Draws the line for a copy of total bytes when standard error is a terminal.
    Progress(const std::string& port, int64_t total);
    // Clears the line, so that what is written next starts clean.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool shown() const { return shown_; }
    // Clears a line that is shown, from a signal handler too.
    static void clearAtOnce();
    // Redraws the line for the bytes sent so far, at most a few times a second unless forced.
    void update(int64_t sent, bool force = false);

private:
    using Clock = std::chrono::steady_clock;
    std::string port_;
    int64_t total_;
    bool shown_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point drawn_ = start_;
};

// "COM1 120000 of 480000 bytes, 25%, 6:00 left": the time at the rate so far, when there is one.
std::string progressLine(const std::string& port, int64_t sent, int64_t total,
                         std::chrono::milliseconds elapsed);
