// First come, first served on each serial line: one job at a time on a line, in the order the
// jobs were accepted, whichever printer they were sent to (two printers may name the same line).
// The queue (job_queue.cpp) asks this each time a job that has started wants its line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LineClaim {
    uint64_t order = 0;  // the job's place in the order of acceptance
    int printer = 0;        // PAPPL's printer id
};

// What the queue knows of one line.
struct LineView {
    bool busy = false;                   // a job prints on it
    std::vector<LineClaim> started;      // jobs started and waiting for it
    std::vector<LineClaim> pending;      // jobs waiting for their printer to start them
};

// Whether the started job `job` may take its line now: the line is free, no job accepted
// before it waits for the line, and no job accepted before it is still
// pending on another printer of the line, unless that printer's own started job waits for the
// line too (its pending job could then never come first).
bool mayTakeLine(const LineView& line, const LineClaim& job);
