/*
 * Stands between PAPPL's devices and the embossers' serial lines. Opening a device only tries the
 * line and the settings file, lets go of both and gives PAPPL a DeviceUri record, which lives
 * until close. What went wrong is kept by device URI, and showProblems turns it into the printers'
 * state reasons. openGuard covers the open records and the holding threads, problemsGuard the kept
 * problems; neither is taken here while the other is held.
 */
#include "device/embosser_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "settings/text.h"

namespace {

constexpr std::string_view deviceScheme = embosserScheme;
constexpr std::string_view configQuery = "?config=";

// A lone "/" names no file, hence the two characters at least.
bool absolutePath(const std::string& path) { return path.size() >= 2 && path[0] == '/'; }

// Non-blocking, so that a line waiting for carrier holds up neither a listing nor a job.
int openLine(const std::string& path) { return open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }

bool answersAsTerminal(const std::string& path) {
    int fd = openLine(path);
    if (fd < 0) return false;
    bool terminal = isatty(fd) == 1;
    close(fd);
    return terminal;
}

}  // namespace

void EmbosserDevices::clearProblem(const std::string& deviceUri) {
    RankedLock lock(problemsGuard);
    problems.erase(deviceUri);
}

// Another printer of the same line has its device open: its job's port sender may have the
// line to itself now.
bool EmbosserDevices::openForAnotherPrinter(const std::string& device) {
    // Lines are compared with links resolved, so two names of one line count as the same. The
    // records may be read here because close takes them out under openGuard before it deletes
    // them.
    const std::string line = lineOf(device);
    RankedLock lock(openGuard);
    for (const DeviceUri* open : openDeviceUris) {
        if (heldOpenOnly.count(open) == 0 && lineOf(open->device) == line) return true;
    }
    return false;
}

// Why the line or the settings cannot be opened; nothing when both can. A line busy with
// another printer's job is there: the job waits its turn for it (job_queue) instead of its
// printer showing a device problem.
std::optional<std::string> EmbosserDevices::whyNotUsable(const DeviceUri& target) {
    // Opened only to see whether it can be, and closed at once, so that the job's own sender finds
    // the line free.
    int fd = openLine(target.device);
    if (fd < 0) {
        // Kept at once, since the calls in the next condition may change errno.
        const int error = errno;
        // A busy line is a problem only when none of our other printers has it open for a job:
        // then some other program holds it.
        if (error != EBUSY || !openForAnotherPrinter(target.device)) {
            return "Cannot open " + target.device + ": " + std::strerror(error);
        }
    } else {
        ::close(fd);
    }
    if (!target.settingsFile.empty() && !std::ifstream(target.settingsFile)) {
        return unreadableSettingsMessage(target, std::strerror(errno));
    }
    return std::nullopt;
}

// The mark belongs to the thread, so a HoldingOpen on one thread leaves the checks of opens on
// other threads in place.
bool EmbosserDevices::holdsOpen() {
    RankedLock lock(openGuard);
    return holdingThreads.count(std::this_thread::get_id()) != 0;
}

bool EmbosserDevices::open(pappl_device_t* device, const char* uri) {
    std::optional<DeviceUri> target = parseDeviceUri(uri);
    if (!target) {
        const std::string problem = "Device URI " + std::string(uri) + " is not " +
                                    std::string(deviceScheme) + ":<device>[?config=<file>]";
        // Noted under the URI as it was given, since there is no parsed one; problem finds it
        // again by the same text.
        noteProblem(uri, {PAPPL_PREASON_OFFLINE, problem});
        papplDeviceError(device, "%s", problem.c_str());
        return false;
    }
    // The queue's own open of a paused printer's device checks nothing and notes nothing.
    const bool holdingOpen = holdsOpen();
    if (!holdingOpen) {
        // A missing line is not kept, and ends what was kept of the line before it went:
        // deviceProblem sees it for as long as it lasts.
        if (std::optional<std::string> missing = missingLine(target->device)) {
            clearProblem(uri);
            papplDeviceError(device, "%s", missing->c_str());
            return false;
        }
        if (std::optional<std::string> problem = whyNotUsable(*target)) {
            noteProblem(uri, {PAPPL_PREASON_OFFLINE, *problem});
            papplDeviceError(device, "%s", problem->c_str());
            return false;
        }
        clearProblem(uri);  // the device is back
    }
    // PAPPL keeps only a pointer, so the record must outlive this call; close deletes it. It is
    // entered in the set before PAPPL gets it, so that opened knows it from the start.
    auto* opened = new DeviceUri(std::move(*target));
    {
        RankedLock lock(openGuard);
        openDeviceUris.insert(opened);
        if (holdingOpen) heldOpenOnly.insert(opened);
    }
    papplDeviceSetData(device, opened);
    return true;
}

void EmbosserDevices::close(pappl_device_t* device) {
    // Both sets forget the pointer before the record is deleted, so no thread that holds openGuard
    // can meet a deleted one. A null pointer passes through without effect.
    auto* opened = static_cast<DeviceUri*>(papplDeviceGetData(device));
    {
        RankedLock lock(openGuard);
        openDeviceUris.erase(opened);
        heldOpenOnly.erase(opened);
    }
    delete opened;
}

std::optional<DeviceUri> parseDeviceUri(std::string_view uri) {
    // The order matters: substr throws when it starts past the end, and a URI shorter than the
    // scheme already fails the first comparison.
    if (uri.substr(0, deviceScheme.size()) != deviceScheme ||
        uri.substr(deviceScheme.size(), 1) != ":") {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(deviceScheme.size() + 1);
    DeviceUri target;
    std::size_t query = rest.find('?');
    // Without a query the whole rest is the device. "/dev/ttyUSB0?config=/etc/a.conf" gives the
    // device /dev/ttyUSB0 and the settings file /etc/a.conf; a query of another kind, or an empty
    // or relative path, refuses the whole URI.
    target.device = rest.substr(0, query);
    if (query != std::string_view::npos) {
        if (rest.substr(query, configQuery.size()) != configQuery) return std::nullopt;
        target.settingsFile = rest.substr(query + configQuery.size());
        if (!absolutePath(target.settingsFile)) return std::nullopt;
    }
    if (!absolutePath(target.device)) return std::nullopt;
    return target;
}

std::optional<DeviceUri> printerDeviceUri(pappl_printer_t* printer) {
    const char* uri = papplPrinterGetDeviceURI(printer);
    return parseDeviceUri(uri ? uri : "");
}

std::string lineOf(const std::string& device) {
    std::error_code error;
    const std::filesystem::path line = std::filesystem::canonical(device, error);
    // A line that is not there cannot be resolved and is compared by its name as given.
    return error ? device : line.string();
}

std::string embosserDeviceUri(const std::string& device) {
    return std::string(deviceScheme) + ":" + device;
}

std::vector<std::string> serialDevices(const std::string& devDir) {
    std::vector<std::string> devices;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(devDir, error)) {
        std::string name = entry.path().filename().string();
        std::string path = entry.path().string();
        // USB names appear with their adapter, but a ttyS name can exist with no port behind it,
        // so those are opened and asked. One that cannot be opened is left out.
        if (startsWith(name, "ttyUSB") || startsWith(name, "ttyACM") ||
            (startsWith(name, "ttyS") && answersAsTerminal(path))) {
            devices.push_back(path);
        }
    }
    // A folder is read in no fixed order. The order is that of text: ttyUSB10 comes before
    // ttyUSB2.
    std::sort(devices.begin(), devices.end());
    return devices;
}

// Must end on the thread that made it. Marks are not counted: when two overlap on one thread, the
// end of the first takes the mark away.
HoldingOpen::HoldingOpen(EmbosserDevices& devices) : devices_(devices) {
    RankedLock lock(devices_.openGuard);
    devices_.holdingThreads.insert(std::this_thread::get_id());
}

HoldingOpen::~HoldingOpen() {
    RankedLock lock(devices_.openGuard);
    devices_.holdingThreads.erase(std::this_thread::get_id());
}

const DeviceUri* EmbosserDevices::opened(pappl_device_t* device) {
    const auto* data = static_cast<const DeviceUri*>(papplDeviceGetData(device));
    // The pointer is only looked up, never followed, so a device already closed gives null. The
    // lock ends with this call: the record is good only until close.
    RankedLock lock(openGuard);
    return openDeviceUris.count(data) != 0 ? data : nullptr;
}

void EmbosserDevices::noteProblem(const std::string& deviceUri, DeviceProblem problem) {
    RankedLock lock(problemsGuard);
    problems[deviceUri] = std::move(problem);
}

std::optional<std::string> missingLine(const std::string& device) {
    struct stat status;
    // Only these two errors mean that the line is gone; others, such as a folder without
    // permission, are left for whyNotUsable to report.
    if (stat(device.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR)) {
        return std::nullopt;
    }
    return "The serial line " + device + " does not exist";
}

std::optional<DeviceProblem> EmbosserDevices::problem(const std::string& deviceUri) {
    // Looked up afresh each time, ahead of the kept problem, so a pulled plug shows without a job
    // and goes away when the line returns.
    if (std::optional<DeviceUri> target = parseDeviceUri(deviceUri)) {
        if (std::optional<std::string> missing = missingLine(target->device)) {
            return DeviceProblem{PAPPL_PREASON_OFFLINE, *missing};
        }
    }
    RankedLock lock(problemsGuard);
    auto found = problems.find(deviceUri);
    if (found == problems.end()) return std::nullopt;
    return found->second;
}

void EmbosserDevices::showProblems(pappl_system_t* system) {
    papplSystemIteratePrinters(
        system,
        [](pappl_printer_t* printer, void* devices) {
            static_cast<EmbosserDevices*>(devices)->showProblem(printer);
        },
        this);
}

void EmbosserDevices::showProblem(pappl_printer_t* printer) {
    const char* uri = papplPrinterGetDeviceURI(printer);
    const std::optional<DeviceProblem> problem = this->problem(uri ? uri : "");
    // Only these two reasons are set and cleared here; others that the printer shows stay as they
    // are.
    constexpr pappl_preason_t ours = PAPPL_PREASON_OFFLINE | PAPPL_PREASON_OTHER;
    const pappl_preason_t wanted = problem ? problem->reason : pappl_preason_t{PAPPL_PREASON_NONE};
    const pappl_preason_t shown = papplPrinterGetReasons(printer) & ours;
    // Passes what to add, then what to remove: when OFFLINE is shown and OTHER wanted, OTHER is
    // added and OFFLINE removed. Nothing is set when they already agree.
    if (shown != wanted) papplPrinterSetReasons(printer, wanted, ours & ~wanted);
}

std::string unreadableSettingsMessage(const DeviceUri& target, const std::string& why) {
    return "Cannot read the settings " + target.settingsFile + " for " + target.device + ": " +
           why;
}
