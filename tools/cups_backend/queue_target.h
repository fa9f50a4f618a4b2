// Where a queue's jobs go and which settings they print with, from the queue's device URI.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct QueueTarget {
    std::string device;        // the serial device the embosser is on
    std::string settingsFile;  // tactform.ini keys for this queue; may not exist
};

// uri is tactwrap:<device> or tactwrap:<device>?config=<file>, the device an absolute path.
// Without config=, the settings are /etc/tactwrap/<queue>.ini. Nothing when the URI is not
// one of ours.
std::optional<QueueTarget> queueTarget(std::string_view uri, std::string_view queue);
