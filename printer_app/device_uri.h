// Which serial line a printer's jobs go to and which settings they print with, from its
// device URI.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct DeviceTarget {
    std::string device;        // the serial device the embosser is on
    std::string settingsFile;  // tactform.ini keys for this printer; empty: the defaults
};

constexpr std::string_view deviceScheme = "tactwrap";

// uri is tactwrap:<device> or tactwrap:<device>?config=<file>, both absolute paths. Nothing
// when the URI is not one of ours.
std::optional<DeviceTarget> deviceTarget(std::string_view uri);
