// CUPS backend for an embosser driven by tactwrap, for device URIs tactwrap:<serial device>.
//
//   tactwrap                                           lists the serial devices (discovery)
//   tactwrap job-id user title copies options [file]   prints one document of a job
//
// CUPS passes the queue in DEVICE_URI and PRINTER, the document's type in CONTENT_TYPE and a
// directory for temporary files in TMPDIR. The job runs tactwrap, installed at
// <prefix>/lib/tactwrap/tactwrap when this program is <prefix>/lib/cups/backend/tactwrap.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "queue_target.h"
#include "serial_devices.h"
#include "settings/integer.h"
#include "tactwrap_process.h"
#include "tactwrap_runs.h"

namespace {

// The exit statuses CUPS reads from a backend.
enum BackendStatus { backendOk = 0, backendFailed = 1, backendCancel = 5 };

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

int listDevices() {
    for (const std::string& device : serialDevices("/dev")) {
        std::cout << "direct tactwrap:" << device << " \"Unknown\" \"Embosser on " << device
                  << " (tactwrap)\"\n";
    }
    return backendOk;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Copies the document (the named file, or standard input) to path.
bool saveDocument(const char* source, const std::string& path) {
    int in = source ? open(source, O_RDONLY) : 0;
    if (in < 0) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    char buffer[65536];
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) out.write(buffer, n);
    }
    if (source) close(in);
    return n == 0 && out.flush();
}

// The queue's settings as tactform.ini, which tactwrap and the translator read from their
// current directory, and a second file that sends COM1 to the queue's device whatever port the
// settings name: the port sender takes COM1's device from RAREDE_COM1.
bool writeSettings(const QueueTarget& target) {
    std::error_code error;
    if (std::filesystem::exists(target.settingsFile, error)) {
        std::filesystem::copy_file(target.settingsFile, "tactform.ini", error);
        if (error) {
            cupsMessage("ERROR", "Cannot read the settings " + target.settingsFile + ": " +
                                     error.message());
            return false;
        }
    } else {
        std::ofstream("tactform.ini", std::ios::trunc);
    }
    std::ofstream port("port.ini", std::ios::trunc);
    port << "port=1\r\n";
    return port.flush() && setenv("RAREDE_COM1", target.device.c_str(), 1) == 0;
}

int printRuns(const std::vector<std::vector<std::string>>& runs, const std::string& tactwrap,
              const QueueTarget& target) {
    for (std::vector<std::string> args : runs) {
        if (stopRequested) break;
        args.insert(args.begin(), tactwrap);
        std::string listing;
        for (const std::string& a : args) listing += " " + a;
        cupsMessage("DEBUG", "Running" + listing);
        RunOutcome outcome = runTactwrap(tactwrap, args, stopRequested);
        if (stopRequested) break;
        if (outcome.status != 0) {
            std::string why = !outcome.lastError.empty() ? outcome.lastError
                              : outcome.status < 0
                                  ? "tactwrap could not be started or was killed"
                                  : "tactwrap ended with status " + std::to_string(outcome.status);
            cupsMessage("ERROR", "Printing on " + target.device + " failed: " + why);
            return backendFailed;
        }
    }
    if (stopRequested) {
        cupsMessage("INFO", "Job cancelled; no further copy is sent");
        return backendCancel;
    }
    cupsMessage("INFO", "Printed");
    return backendOk;
}

int printJob(int argc, char** argv) {
    std::optional<QueueTarget> target =
        queueTarget(environment("DEVICE_URI"), environment("PRINTER"));
    if (!target) {
        cupsMessage("ERROR", "Device URI \"" + environment("DEVICE_URI") +
                                 "\" is not tactwrap:<device>[?config=<file>]");
        return backendFailed;
    }
    std::optional<DocumentKind> kind = documentKind(environment("CONTENT_TYPE"));
    if (!kind) {
        cupsMessage("ERROR", "Cannot print documents of type " + environment("CONTENT_TYPE"));
        return backendFailed;
    }
    // As with every CUPS backend, copies are ours to make only when CUPS hands over the file
    // itself; a document on standard input comes from filters that have made them.
    int copies = 1;
    if (argc == 7) {
        std::optional<int32_t> count = toInt32(argv[4]);
        if (!count || *count < 1) {
            cupsMessage("ERROR", std::string("Copy count \"") + argv[4] + "\" is not valid");
            return backendFailed;
        }
        copies = *count;
    }

    std::string tactwrap = std::filesystem::path(platform::ownExecutablePath(argv[0]))
                               .parent_path()
                               .append("../../tactwrap/tactwrap")
                               .lexically_normal()
                               .string();
    std::string tempRoot = environment("TMPDIR").empty() ? "/tmp" : environment("TMPDIR");
    std::string workDir = tempRoot + "/tactwrap-job-XXXXXX";
    if (!mkdtemp(workDir.data()) || chdir(workDir.c_str()) != 0) {
        cupsMessage("ERROR", "Cannot make a working directory in " + tempRoot + ": " +
                                 std::strerror(errno));
        return backendFailed;
    }
    int status = backendFailed;
    if (!saveDocument(argc == 7 ? argv[6] : nullptr, "document")) {
        cupsMessage("ERROR", "Cannot read the document: " + std::string(std::strerror(errno)));
    } else if (writeSettings(*target)) {
        status = printRuns(tactwrapRuns(*kind, copies, "document", {"@port.ini"}), tactwrap,
                           *target);
    }
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) return listDevices();
    if (argc != 6 && argc != 7) {
        std::cerr << "Usage: tactwrap job-id user title copies options [file]\n";
        return backendFailed;
    }
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigaction(SIGTERM, &action, nullptr);
    return printJob(argc, argv);
}
