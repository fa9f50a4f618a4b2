// Whose turn it is on each serial line: one job at a time on a line, in the order the jobs were
// accepted, whichever printer they were sent to (two printers may name the same line). The
// queue (job_queue.cpp) asks this each time a job is accepted or ends.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The line a device is: a link such as /dev/serial/by-id/... and the device it names are one.
std::string lineOf(const std::string& device);

struct WaitingJob {
    std::string line;
    int printer = 0;  // PAPPL's printer id
    int job = 0;      // the job's id on that printer
    uint64_t accepted = 0;  // the job's place in the order of acceptance
};

// Of the jobs waiting, those to start now: on each line that no job holds, the one accepted
// first, unless its printer is still busy ending another job, in which case the line waits for
// it rather than letting a later job pass.
std::vector<WaitingJob> jobsToStart(std::vector<WaitingJob> waiting,
                                    const std::set<std::string>& busyLines,
                                    const std::set<int>& busyPrinters);
