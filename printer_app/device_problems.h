// What last went wrong with each device, kept until a print on it goes well, so that a client
// asking for the printer's state learns which device failed and how.
#pragma once

#include <optional>
#include <string>

#include "device_uri.h"

struct DeviceProblem {
    std::string reason;   // a printer-state-reasons keyword
    std::string message;  // for printer-state-message: the device and what failed
};

void noteDeviceProblem(const std::string& deviceUri, DeviceProblem problem);
void clearDeviceProblem(const std::string& deviceUri);
std::optional<DeviceProblem> deviceProblem(const std::string& deviceUri);

// The messages for what stops a device from being used, in one place for the device check and
// the job.
std::string notOurDeviceMessage(const std::string& deviceUri);
std::string unreadableSettingsMessage(const DeviceTarget& target, const std::string& why);
