#include "embosser_device.h"

#include <fcntl.h>
#include <unistd.h>
#include <pappl/pappl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "device_problems.h"
#include "device_uri.h"
#include "serial_devices.h"

namespace {

bool listDevices(pappl_device_cb_t found, void* data, pappl_deverror_cb_t, void*) {
    for (const std::string& device : serialDevices("/dev")) {
        const std::string info = "Embosser on " + device;
        const std::string uri = std::string(deviceScheme) + ":" + device;
        if (found(info.c_str(), uri.c_str(), "", data)) return true;
    }
    return false;
}

// Why the line or the settings cannot be opened; nothing when both can.
std::optional<std::string> whyNotUsable(const DeviceTarget& target) {
    // Non-blocking, so that a line waiting for carrier does not hold up the job.
    int fd = open(target.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "Cannot open " + target.device + ": " + std::strerror(errno);
    close(fd);
    if (!target.settingsFile.empty() && !std::ifstream(target.settingsFile)) {
        return unreadableSettingsMessage(target, std::strerror(errno));
    }
    return std::nullopt;
}

bool openDevice(pappl_device_t* device, const char* uri, const char*) {
    std::optional<DeviceTarget> target = deviceTarget(uri);
    std::optional<std::string> problem = target ? whyNotUsable(*target) : notOurDeviceMessage(uri);
    if (problem) {
        noteDeviceProblem(uri, {"offline-report", *problem});
        papplDeviceError(device, "%s", problem->c_str());
        return false;
    }
    clearDeviceProblem(uri);  // the device is back
    return true;
}

void closeDevice(pappl_device_t*) {}

// Nothing is read from or written to the line through PAPPL.
ssize_t readDevice(pappl_device_t*, void*, size_t) { return -1; }
ssize_t writeDevice(pappl_device_t*, const void*, size_t) { return -1; }

pappl_preason_t deviceStatus(pappl_device_t*) { return PAPPL_PREASON_NONE; }

}  // namespace

void addEmbosserDeviceScheme() {
    papplDeviceAddScheme(std::string(deviceScheme).c_str(), PAPPL_DEVTYPE_CUSTOM_LOCAL,
                         listDevices, openDevice, closeDevice, readDevice, writeDevice,
                         deviceStatus, nullptr);
}
