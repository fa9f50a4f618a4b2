/*
 * Judges a started job's turn from a snapshot of its line and changes nothing, so a waiter can ask
 * repeatedly.
 */
#include "queue/line_order.h"

#include <algorithm>

bool mayTakeLine(const LineView& line, const LineClaim& job) {
    if (line.busy) return false;
    auto earlier = [&](const LineClaim& other) { return other.order < job.order; };
    if (std::any_of(line.started.begin(), line.started.end(), earlier)) return false;
    return std::none_of(line.pending.begin(), line.pending.end(), [&](const LineClaim& other) {
        // With job 7 of printer 2 started, job 5 of printer 1 passes printer 2's pending job 3;
        // otherwise 5 would wait for 3, 3 for 7 and 7 for 5.
        const bool printerWaitsToo =
            std::any_of(line.started.begin(), line.started.end(),
                        [&](const LineClaim& s) { return s.printer == other.printer; });
        return earlier(other) && other.printer != job.printer && !printerWaitsToo;
    });
}
