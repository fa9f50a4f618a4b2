/*
 * Turns the way a child process ended into the words of a job's message, with its limits tried
 * before the program's own last line and its signal or status.
 */
#include "job/program_limits.h"

#include <signal.h>

namespace {

// Whole minutes, rounded down: 60 seconds give "1 minute", 150 give "2 minutes".
std::string minutes(std::chrono::seconds time) {
    const long count = static_cast<long>(time.count() / 60);
    return std::to_string(count) + (count == 1 ? " minute" : " minutes");
}

}  // namespace

std::optional<std::string> pastLimit(const RunOutcome& outcome, const ChildLimits& limits,
                                     int outOfMemoryStatus) {
    // Comes before the signals, so that a run marked as over its wall time is never put down to
    // processor time, whatever signal ended it.
    if (outcome.overWallTime) return "it took longer than " + minutes(limits.wallTime);
    if (outcome.signal == SIGXCPU || outcome.signal == SIGKILL) {
        return "it took longer than " + minutes(std::chrono::seconds(limits.cpuSeconds)) +
               " of processor time";
    }
    // poppler and Tesseract abort where an allocation of their own fails.
    if (outcome.status == outOfMemoryStatus || outcome.signal == SIGABRT) {
        // Shifting by 30 drops any part of a GiB: 1.5 GiB reads as 1.
        return "it needed more than " + std::to_string(limits.memoryBytes >> 30) +
               " GiB of memory";
    }
    return std::nullopt;
}

std::string whyItFailed(const RunOutcome& outcome, const ChildLimits& limits,
                        int outOfMemoryStatus, const std::string& name) {
    if (std::optional<std::string> limit = pastLimit(outcome, limits, outOfMemoryStatus)) {
        return *limit;
    }
    if (!outcome.lastError.empty()) return outcome.lastError;
    if (outcome.signal != 0) return name + " ended with signal " + std::to_string(outcome.signal);
    return name + " ended with status " + std::to_string(outcome.status);
}
