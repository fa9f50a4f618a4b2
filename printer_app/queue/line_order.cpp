#include "queue/line_order.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string lineOf(const std::string& device) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(device, error);
    return error ? device : real.string();
}

std::vector<WaitingJob> jobsToStart(std::vector<WaitingJob> waiting,
                                    const std::set<std::string>& busyLines,
                                    const std::set<int>& busyPrinters) {
    std::sort(waiting.begin(), waiting.end(), [](const WaitingJob& a, const WaitingJob& b) {
        return a.accepted < b.accepted;
    });
    std::vector<WaitingJob> starting;
    std::set<std::string> decided = busyLines;
    for (const WaitingJob& job : waiting) {
        if (!decided.insert(job.line).second) continue;  // an earlier job has this line's turn
        if (busyPrinters.count(job.printer) == 0) starting.push_back(job);
    }
    return starting;
}
