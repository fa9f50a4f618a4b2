// tactwrap-printer-app: the VARNOK D2 embosser as an IPP Everywhere printer, printing through
// tactwrap. PAPPL's main loop gives it the usual sub-commands (server, add, delete, printers,
// drivers, devices, submit, jobs, cancel, status, shutdown) and their options.
#include <fcntl.h>
#include <pappl/pappl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "access/admin_login.h"
#include "access/password_command.h"
#include "application/application.h"
#include "device/embosser_device.h"
#include "pappl/command_line.h"
#include "pappl/device_scheme.h"
#include "pappl/driver.h"
#include "pappl/system.h"
#include "state/folders.h"
#include "processes/application_end.h"

namespace {

// PAPPL 1.3 looks up the translation of the footer on every page of its own in a language it
// translates, and crashes on a missing one. None of its pages is served while its web interface
// is off; the footer is there so that none could stop the server if one were.
constexpr const char* footerHtml = "tactwrap-printer-app " TACTWRAP_VERSION;

constexpr const char* noServer = "no server is running for this user; start one with";

// `shutdown` ends the user's server as SIGTERM does, and returns once it has ended: its port is
// free and its jobs' processes have been stopped (the group stopper holds the server's lock
// until then). PAPPL's own Shutdown-All-Printers request would let the server leave its run
// loop before the application's threads have ended.
// Whether a process runs still: it exists and is not a zombie waiting for its parent.
bool runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t state = text.rfind(") ");
    return state != std::string::npos && state + 2 < text.size() && text[state + 2] != 'Z';
}

int shutDownTheServer() {
    const int lock = open(serverLockPath(appName).c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0 || flock(lock, LOCK_SH | LOCK_NB) == 0) {
        std::fprintf(stderr, "%s: %s `%s server`\n", appName, noServer, appName);
        if (lock >= 0) close(lock);
        return 1;
    }
    char text[32] = "";
    const ssize_t n = pread(lock, text, sizeof text - 1, 0);
    const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
    // A server that has gone already leaves its group stopper to end.
    if (pid > 0) kill(static_cast<pid_t>(pid), SIGTERM);
    while (flock(lock, LOCK_SH) != 0 && errno == EINTR) {
    }
    close(lock);
    // The lock goes as the server's descriptors close, a moment before its process has ended.
    if (pid > 0) {
        for (int tries = 0; tries < 1000 && runs(static_cast<pid_t>(pid)); ++tries) usleep(10000);
    }
    return 0;
}

// `devices` lists what this machine has, on every PAPPL: PAPPL 1.4's asks the user's server
// and starts one of its own when none runs, which the application refuses for a sub-command.
int showDevices(int argc, char* argv[]) {
    bool verbose = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-o") != 0) continue;
        cups_option_t* options = nullptr;
        const int count = cupsParseOptions(argv[++i], 0, &options);
        verbose = verbose || cupsGetOption("verbose", count, options) != nullptr;
        cupsFreeOptions(count, options);
    }
    auto show = [](const char* info, const char* uri, const char* id, void* data) -> bool {
        std::printf("%s\n", uri);
        if (*static_cast<bool*>(data)) std::printf("    %s\n    %s\n", info, id);
        return false;  // go on listing
    };
    auto problem = [](const char* message, void*) { std::fprintf(stderr, "%s\n", message); };
    // The embosser is reached by its serial line alone, and so are no other devices listed.
    papplDeviceList(PAPPL_DEVTYPE_CUSTOM_LOCAL, show, &verbose, problem, nullptr);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const CommandLine line = readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    // The serial line is reached through the group dialout; nothing here needs root, and a
    // server on the network must not have it. Help and the version are for anyone.
    if (geteuid() == 0 && !line.helpOrVersion) {
        std::fprintf(stderr,
                     "tactwrap-printer-app: run it as an ordinary user in the group dialout, "
                     "not as root\n");
        return 1;
    }
    // The administrator's password lives beside the state; `password` sets it for the server.
    const std::string passwordFile = adminPasswordPath(appName);
    if (!line.helpOrVersion && line.subCommand == "password") {
        AdminPasswordFile file(passwordFile);
        return setAdminPasswordFromInput(appName, file);
    }
    // PAPPL starts a server of its own for a sub-command that finds none (`server -o
    // private-server=true`), on a port of every address; the sub-command says it found none.
    if (argc == 4 && std::strcmp(argv[1], "server") == 0 &&
        std::strcmp(argv[3], "private-server=true") == 0) {
        std::fprintf(stderr, "%s: %s `%s server`\n", appName, noServer, appName);
        return 1;
    }
    if (!line.helpOrVersion && line.subCommand == "shutdown") return shutDownTheServer();
    blockStopSignals();
    Application application;
    application.login.useFile(passwordFile);
    addEmbosserDeviceScheme(application.devices);
    if (!line.helpOrVersion && line.subCommand == "devices") return showDevices(argc, argv);
    // PAPPL makes a system for `drivers` too, only to list the drivers: that one must run beside
    // the user's server, and so takes neither its lock nor its state.
    const int status = papplMainloop(
        argc, argv, TACTWRAP_VERSION, footerHtml, 1, &application.driver,
        driverForDevice, embosserDriverData, nullptr, nullptr,
        line.subCommand == "drivers" ? makeDriverListSystem : makeSystem, nullptr, &application);
    // PAPPL's client threads may still reach the application while the process ends: it is
    // never destroyed.
    std::exit(status);
}
