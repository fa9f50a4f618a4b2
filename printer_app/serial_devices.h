// The serial devices an embosser may be attached to.
#pragma once

#include <string>
#include <vector>

// Paths in devDir, sorted: every ttyUSB* and ttyACM*, and the ttyS* that open as a terminal
// (the kernel keeps a ttyS node for each possible port, wired or not).
std::vector<std::string> serialDevices(const std::string& devDir);
