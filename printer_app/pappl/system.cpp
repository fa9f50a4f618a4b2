#include "pappl/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "access/access.h"
#include "application/application.h"
#include "device/printer_settings.h"
#include "job/unexplained_abort.h"
#include "pappl/announcement.h"
#include "pappl/driver.h"
#include "pappl/web_resources.h"
#include "processes/group_stopper.h"
#include "settings/integer.h"
#include "state/folders.h"

const char appName[] = "tactwrap-printer-app";

namespace {

pappl_loglevel_t logLevel(const char* name) {
    const std::pair<const char*, pappl_loglevel_t> levels[] = {
        {"fatal", PAPPL_LOGLEVEL_FATAL}, {"error", PAPPL_LOGLEVEL_ERROR},
        {"warn", PAPPL_LOGLEVEL_WARN},   {"info", PAPPL_LOGLEVEL_INFO},
        {"debug", PAPPL_LOGLEVEL_DEBUG},
    };
    for (const auto& level : levels) {
        if (name && std::strcmp(name, level.first) == 0) return level.second;
    }
    return PAPPL_LOGLEVEL_WARN;
}

// Held for the server's life: a second server of the same user finds it taken. The group
// stopper, forked next, holds it too until it has stopped every job's processes.
bool takeServerLock() {
    const std::string path = serverLockPath(appName);
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        std::fprintf(stderr, "%s: cannot open %s: %s\n", appName, path.c_str(),
                     std::strerror(errno));
        return false;
    }
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "%s: a server is already running for this user\n", appName);
        close(lock);
        return false;
    }
    // `shutdown` asks the server to end by its process id.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(lock, 0) != 0 || write(lock, pid.data(), pid.size()) != static_cast<ssize_t>(pid.size())) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", appName, path.c_str(), std::strerror(errno));
        close(lock);
        return false;
    }
    return true;  // open until the process ends
}

// Every callback of the system is given the application as its data.
Application& applicationOf(void* data) { return *static_cast<Application*>(data); }

void onEvent(pappl_system_t*, pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event,
             void* data) {
    Application& application = applicationOf(data);
    application.queue.noteJobEvent(job, event);
    application.queue.notePrinterEvent(event);
    application.jobStops.stopCancelledJob(job, event);
    application.aborts.name(printer, job, event);
}

// Every printer made, restored or added, announces itself and its settings' sides.
void printerMade(pappl_printer_t* printer, void* data) {
    announceAddedPrinter(printer, data);
    applicationOf(data).settings.announceSides(printer);
}

http_status_t authorizeClient(pappl_client_t* client, const char*, gid_t, void* data) {
    return authorize(applicationOf(data).login, client);
}

void keepAnnouncedSides(pappl_printer_t* printer, void* data) {
    if (!papplPrinterIsDeleted(printer)) applicationOf(data).settings.keepAnnouncedSides(printer);
}

// PAPPL asks for a save, from its run loop, after each change of configuration: among them a
// printer default set over IPP.
bool saveState(pappl_system_t* system, void* data) {
    papplSystemIteratePrinters(system, keepAnnouncedSides, data);
    return applicationOf(data).saves.saveNow(system);
}

bool retryFailedSave(pappl_system_t*, void* data) {
    return applicationOf(data).saves.retryFailedSave();
}

bool startQueue(pappl_system_t* system, void* data) {
    applicationOf(data).queue.startThread(system);
    return false;  // once
}

// A Shutdown-All-Printers request that did not pass the access callback (one sent over the
// domain socket by a client of the server's own user; the `shutdown` sub-command sends SIGTERM
// instead) is seen from the run loop's timers. PAPPL leaves its loop before it runs them when no
// job is active, and nothing of its public API tells of that moment.
bool watchForShutdown(pappl_system_t* system, void*) {
    if (!papplSystemIsShutdown(system)) return true;
    endOnRequest();
    return false;
}

}  // namespace

// The server with the standard options: server-port, listen-hostname, spool-directory,
// log-file, log-level, admin-group.
pappl_system_t* makeSystem(int numOptions, cups_option_t* options, void* data) {
    Application& application = *static_cast<Application*>(data);
    auto option = [&](const char* name) { return cupsGetOption(name, numOptions, options); };
    if (option("auth-service")) {
        std::fprintf(stderr,
                     "%s: auth-service is not supported: the server never runs as root, and only "
                     "root may check other users' passwords; set an administrator password "
                     "instead (`%s password`)\n",
                     appName, appName);
        return nullptr;
    }
    int port = 0;
    if (const char* value = option("server-port")) {
        std::optional<int32_t> number = toInt32(value);
        if (!number || *number < 0 || *number > 65535) {
            std::fprintf(stderr, "%s: bad server-port \"%s\"\n", appName, value);
            return nullptr;
        }
        port = *number;
    }
    if (!takeServerLock()) return nullptr;
    startGroupStopper();
    const std::string spool = option("spool-directory") ? option("spool-directory")
                                                        : defaultSpoolFolder(appName);
    pappl_system_t* system = papplSystemCreate(
        PAPPL_SOPTIONS_MULTI_QUEUE, appName, port, "_print,_universal",
        spool.empty() ? nullptr : spool.c_str(), option("log-file"), logLevel(option("log-level")),
        nullptr, false);
    if (!system) return nullptr;
    papplSystemSetPrinterDrivers(system, 1, &application.driver, driverForDevice,
                                 printerMade, embosserDriverData, &application);
    if (const char* group = option("admin-group")) papplSystemSetAdminGroup(system, group);
    papplSystemSetAuthCallback(system, "Basic", authorizeClient, &application);
    papplSystemAddListeners(system, option("listen-hostname"));
    addFilters(system);
    papplSystemSetMIMECallback(system, typeOfDocument, nullptr);
    papplSystemSetEventCallback(system, onEvent, &application);
    application.end.watch(system);
    papplSystemAddTimerCallback(system, std::time(nullptr), 1, watchForShutdown, nullptr);
    // The printers are made as the state is read, so the drivers (set above) and the folder of
    // their settings come first.
    application.settings.setFolder(spool.empty() ? papplGetTempDir() : spool);
    application.saves.keepIn(system, stateFilePath(appName));
    papplSystemSetSaveCallback(system, saveState, &application);
    papplSystemAddTimerCallback(system, 0, KeptState::retrySeconds, retryFailedSave,
                                &application);
    papplSystemAddTimerCallback(system, 0, 0, startQueue, &application);
    // The application's own pages; settings saved there are kept beside the jobs.
    addWebPages(system, application);
    return system;
}

pappl_system_t* makeDriverListSystem(int, cups_option_t*, void*) {
    // PAPPL makes the spool folder it is given and a log file unless told otherwise: the
    // temporary folder is there already and nothing is put in it, and the log is standard error.
    return papplSystemCreate(PAPPL_SOPTIONS_NONE, appName, 0, nullptr, papplGetTempDir(), "-",
                             PAPPL_LOGLEVEL_ERROR, nullptr, false);
}
