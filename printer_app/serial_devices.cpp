/*
 * Picks serial devices by file name, opening only the ttyS ones to see whether a terminal is
 * there.
 */
#include "serial_devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "settings/text.h"

namespace {

// Non-blocking, so that a port waiting for carrier does not hold up the listing.
bool answers(const std::string& path) {
    // O_NOCTTY keeps the port from becoming the process's controlling terminal.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    bool terminal = isatty(fd) == 1;
    close(fd);
    return terminal;
}

}  // namespace

std::vector<std::string> serialDevices(const std::string& devDir) {
    std::vector<std::string> devices;
    std::error_code error;
    // With an error code passed, a directory that cannot be opened gives an empty list, not an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(devDir, error)) {
        std::string name = entry.path().filename().string();
        std::string path = entry.path().string();
        if (startsWith(name, "ttyUSB") || startsWith(name, "ttyACM") ||
            (startsWith(name, "ttyS") && answers(path))) {
            devices.push_back(path);
        }
    }
    // Directory order is unspecified; as text, ttyUSB10 sorts before ttyUSB2.
    std::sort(devices.begin(), devices.end());
    return devices;
}
