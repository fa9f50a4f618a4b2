// The embosser's device, tactwrap:<serial device>[?config=<settings file>]: what the URI names,
// the serial lines that may be offered, what last went wrong with each device, and the scheme
// PAPPL opens. Opening the device only checks that the line and the settings can be opened:
// tactwrap's port sender opens the line itself, once per copy.
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DeviceUri {
    std::string device;        // the serial device the embosser is on
    std::string settingsFile;  // tactform.ini keys for this printer; empty: the defaults
};

// uri is tactwrap:<device> or tactwrap:<device>?config=<file>, both absolute paths. Nothing
// when the URI is not one of ours.
std::optional<DeviceUri> parseDeviceUri(std::string_view uri);

// The URI of the embosser on device, without a settings file: what discovery and the add page
// give a printer.
std::string embosserDeviceUri(const std::string& device);

// The line a device is: a link such as /dev/serial/by-id/... and the device it names are one.
std::string lineOf(const std::string& device);

// Paths in devDir, sorted: every ttyUSB* and ttyACM*, and the ttyS* that open as a terminal
// (the kernel keeps a ttyS node for each possible port, wired or not).
std::vector<std::string> serialDevices(const std::string& devDir);

void addEmbosserDeviceScheme();

// While one lives, this thread's opens of a `tactwrap:` device check neither the line nor the
// settings: the queue holds a paused printer's device open only so that PAPPL starts none of its
// jobs, which must hold with the embosser switched off too.
class HoldingOpen {
public:
    HoldingOpen();
    ~HoldingOpen();
    HoldingOpen(const HoldingOpen&) = delete;
    HoldingOpen& operator=(const HoldingOpen&) = delete;
};

// What the device a job was given names, parsed when PAPPL opened it; nothing for a device of
// another scheme (a printer added with a network URI).
const DeviceUri* openedDeviceUri(pappl_device_t* device);

// "The serial line /dev/ttyUSB7 does not exist", found with stat, which opens nothing; nothing
// when it exists (whether it may be opened, a job finds out).
std::optional<std::string> missingLine(const std::string& device);

// What last went wrong with each device, kept until it opens again, so that a client asking for
// the printer's state learns that its device failed, and the pages which device and how.
struct DeviceProblem {
    pappl_preason_t reason;  // for printer-state-reasons
    std::string message;     // the device and what failed
};

void noteDeviceProblem(const std::string& deviceUri, DeviceProblem problem);
// A missing line first, looked at now, so that a printer shows it from the moment it is added
// and no longer once the line is plugged in; else the problem last noted.
std::optional<DeviceProblem> deviceProblem(const std::string& deviceUri);

// Puts the printer's device problem, or its end, into its state reasons. PAPPL opens the device
// holding the printer's lock, so this is done from the queue's thread, not as the device fails.
void showDeviceProblem(pappl_printer_t* printer);

// The settings file cannot be read, for the device check and the job alike.
std::string unreadableSettingsMessage(const DeviceUri& target, const std::string& why);
