#include "line_turn.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>

namespace {

std::mutex guard;
std::condition_variable released;
std::set<std::string> linesInUse;  // under guard

// A link such as /dev/serial/by-id/... and the device it names are one line.
std::string lineOf(const std::string& device) {
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(device, error);
    return error ? device : real.string();
}

}  // namespace

// Wakes now and then to look for a cancel, which comes from another thread.
LineTurn::LineTurn(const std::string& device, const std::function<bool()>& canceled,
                   const std::function<void()>& waiting) {
    const std::string line = lineOf(device);
    std::unique_lock<std::mutex> lock(guard);
    bool saidSo = false;
    while (linesInUse.count(line) != 0) {
        if (canceled()) return;
        if (!saidSo) {
            waiting();
            saidSo = true;
        }
        released.wait_for(lock, std::chrono::milliseconds(100));
    }
    linesInUse.insert(line);
    line_ = line;
}

LineTurn::~LineTurn() {
    if (line_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(guard);
        linesInUse.erase(line_);
    }
    released.notify_all();
}
