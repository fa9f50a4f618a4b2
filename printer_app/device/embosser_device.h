// The embosser's device, tactwrap:<serial device>[?config=<settings file>]: what the URI names,
// the serial lines that may be offered, what last went wrong with each device, and the scheme
// PAPPL opens. Opening the device only checks that the line and the settings can be opened:
// tactwrap's port sender opens the line itself, once per copy.
#pragma once

#include <pappl/pappl.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "application/ranked_mutex.h"

// The scheme of the embosser's device URIs, which pappl/device_scheme opens.
inline constexpr char embosserScheme[] = "tactwrap";

struct DeviceUri {
    std::string device;        // the serial device the embosser is on
    std::string settingsFile;  // tactform.ini keys for this printer; empty: the defaults
};

// uri is tactwrap:<device> or tactwrap:<device>?config=<file>, both absolute paths. Nothing
// when the URI is not one of ours.
std::optional<DeviceUri> parseDeviceUri(std::string_view uri);

// What a printer's device URI names; nothing for a URI of another scheme.
std::optional<DeviceUri> printerDeviceUri(pappl_printer_t* printer);

// The URI of the embosser on device, without a settings file: what discovery and the add page
// give a printer.
std::string embosserDeviceUri(const std::string& device);

// The line a device is: a link such as /dev/serial/by-id/... and the device it names are one.
std::string lineOf(const std::string& device);

// Paths in devDir, sorted: every ttyUSB* and ttyACM*, and the ttyS* that open as a terminal
// (the kernel keeps a ttyS node for each possible port, wired or not).
std::vector<std::string> serialDevices(const std::string& devDir);

class EmbosserDevices;

// While one lives, this thread's opens of a `tactwrap:` device check neither the line nor the
// settings: the queue holds a paused printer's device open only so that PAPPL starts none of its
// jobs, which must hold with the embosser switched off too.
class HoldingOpen {
public:
    explicit HoldingOpen(EmbosserDevices& devices);
    ~HoldingOpen();
    HoldingOpen(const HoldingOpen&) = delete;
    HoldingOpen& operator=(const HoldingOpen&) = delete;

private:
    EmbosserDevices& devices_;
};

// "The serial line /dev/ttyUSB7 does not exist", found with stat, which opens nothing; nothing
// when it exists (whether it may be opened, a job finds out).
std::optional<std::string> missingLine(const std::string& device);

// What last went wrong with each device, kept until it opens again, so that a client asking for
// the printer's state learns that its device failed, and the pages which device and how.
struct DeviceProblem {
    pappl_preason_t reason;  // for printer-state-reasons
    std::string message;     // the device and what failed
};

// The embosser devices open now and what last went wrong with each device.
class EmbosserDevices {
public:
    void noteProblem(const std::string& deviceUri, DeviceProblem problem);
    // A missing line first, looked at now, so that a printer shows it from the moment it is
    // added and no longer once the line is plugged in; else the problem last noted.
    std::optional<DeviceProblem> problem(const std::string& deviceUri);

    // Puts the printer's device problem, or its end, into its state reasons. PAPPL opens the
    // device holding the printer's lock, so this is done from the queue's thread, not as the
    // device fails.
    void showProblem(pappl_printer_t* printer);
    // Each printer's, for the queue's thread to show at each of its looks.
    void showProblems(pappl_system_t* system);

    // What the device a job was given names, parsed when PAPPL opened it; nothing for a device
    // of another scheme (a printer added with a network URI).
    const DeviceUri* opened(pappl_device_t* device);

    // PAPPL's device scheme: the line and the settings can be opened, or the device's problem
    // is said and noted.
    bool open(pappl_device_t* device, const char* uri);
    void close(pappl_device_t* device);

private:
    friend class HoldingOpen;
    bool holdsOpen();
    void clearProblem(const std::string& deviceUri);
    bool openForAnotherPrinter(const std::string& device);
    std::optional<std::string> whyNotUsable(const DeviceUri& target);

    // The targets of the devices open now, so that a device of another scheme is never taken
    // for one.
    RankedMutex openGuard{LockRank::openDevices, "the open devices"};
    std::set<const DeviceUri*> openDeviceUris;  // under openGuard
    std::set<const DeviceUri*> heldOpenOnly;    // under openGuard: those opened by a HoldingOpen
    std::set<std::thread::id> holdingThreads;   // under openGuard: where a HoldingOpen lives
    RankedMutex problemsGuard{LockRank::deviceProblems, "the device problems"};
    std::map<std::string, DeviceProblem> problems;  // under problemsGuard, by device URI
};


// The settings file cannot be read, for the device check and the job alike.
std::string unreadableSettingsMessage(const DeviceUri& target, const std::string& why);
