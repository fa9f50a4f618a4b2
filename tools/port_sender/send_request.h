// The port sender's command line, as the driver builds it: PORT=, BAUD=, PARITY=, DATA=, XON=,
// COPIES=, DEBUG=, TRIM=, the file, FOOTER=, in that order.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "serial_line.h"

struct SendRequest {
    std::string port;    // as given, for messages
    std::string device;  // the path it maps to
    LineSettings line;
    bool debug;
    int64_t trimStart;  // bytes left out at the start of the file
    int64_t trimEnd;    // and at its end
    std::string file;
    std::vector<uint8_t> footer;
};

// The request, or a message naming the argument that is wrong and why. COMn maps to the device
// named by the environment variable RAREDE_COMn when that is set, otherwise to /dev/ttyS<n-1>.
std::variant<SendRequest, std::string> parseSendRequest(const std::vector<std::string>& arguments);
