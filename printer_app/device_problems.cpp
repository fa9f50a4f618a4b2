#include "device_problems.h"

#include <map>
#include <mutex>

namespace {

std::mutex guard;
std::map<std::string, DeviceProblem>& problems() {
    static std::map<std::string, DeviceProblem> byUri;
    return byUri;
}

}  // namespace

void noteDeviceProblem(const std::string& deviceUri, DeviceProblem problem) {
    std::lock_guard<std::mutex> lock(guard);
    problems()[deviceUri] = std::move(problem);
}

void clearDeviceProblem(const std::string& deviceUri) {
    std::lock_guard<std::mutex> lock(guard);
    problems().erase(deviceUri);
}

std::optional<DeviceProblem> deviceProblem(const std::string& deviceUri) {
    std::lock_guard<std::mutex> lock(guard);
    auto found = problems().find(deviceUri);
    if (found == problems().end()) return std::nullopt;
    return found->second;
}
