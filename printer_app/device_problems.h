// What last went wrong with each device, kept until a print on it goes well, so that a client
// asking for the printer's state learns which device failed and how.
#pragma once

#include <optional>
#include <string>

struct DeviceProblem {
    std::string reason;   // a printer-state-reasons keyword
    std::string message;  // for printer-state-message: the device and what failed
};

void noteDeviceProblem(const std::string& deviceUri, DeviceProblem problem);
void clearDeviceProblem(const std::string& deviceUri);
std::optional<DeviceProblem> deviceProblem(const std::string& deviceUri);
