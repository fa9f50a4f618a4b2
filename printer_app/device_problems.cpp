/*
 * Keeps the latest problem of each device in a map keyed by its URI, behind one mutex, and words
 * the messages for a device that cannot be used.
 */
#include "device_problems.h"

#include <map>
#include <mutex>

namespace {

std::mutex guard;
// Does not lock; callers hold guard while they use the map.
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
    // Erasing a URI with no entry does nothing.
    problems().erase(deviceUri);
}

std::optional<DeviceProblem> deviceProblem(const std::string& deviceUri) {
    std::lock_guard<std::mutex> lock(guard);
    auto found = problems().find(deviceUri);
    if (found == problems().end()) return std::nullopt;
    // A copy, good after the lock is gone.
    return found->second;
}

std::string notOurDeviceMessage(const std::string& deviceUri) {
    return "Device URI " + deviceUri + " is not tactwrap:<device>[?config=<file>]";
}

std::string unreadableSettingsMessage(const DeviceTarget& target, const std::string& why) {
    return "Cannot read the settings " + target.settingsFile + " for " + target.device + ": " +
           why;
}
