// tactwrap-printer-app: the VARNOK D2 embosser as an IPP Everywhere printer, printing through
// tactwrap. PAPPL's main loop gives it the usual sub-commands (server, add, delete, printers,
// drivers, devices, submit, jobs, cancel, status, shutdown) and their options.
#include <pappl/pappl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "access/admin_login.h"
#include "pappl/announcement.h"
#include "processes/application_end.h"
#include "device/embosser_device.h"
#include "processes/group_stopper.h"
#include "queue/job_queue.h"
#include "processes/job_stops.h"
#include "job/print_job.h"
#include "device/printer_settings.h"
#include "replacement_check.h"
#include "settings/integer.h"
#include "state/state_file.h"
#include "job/tactwrap_runs.h"
#include "web/web_pages.h"

namespace {

pappl_pr_driver_t drivers[] = {
    {"varnok_d2", "VARNOK D2", "MFG:VARNOK;MDL:D2;CMD:TEXT;", nullptr},
};

// Braille paper, 11 by 11.5 inches, in hundredths of millimetres.
constexpr const char* brailleMedia = "oe_braille_11x11.5in";
constexpr int paperWidth = 27940, paperLength = 29210;

constexpr const char* appName = "tactwrap-printer-app";

const char* autoAdd(const char*, const char* uri, const char*, void*);
bool driverData(pappl_system_t*, const char* driverName, const char*, const char*,
                pappl_pr_driver_data_t* data, ipp_t**, void*);

// Without its replacements of PAPPL's functions the application would answer wrongly; a PAPPL
// that binds its calls inside itself bypasses them without a sign.
bool papplReplacementsInEffect() {
    const std::vector<std::string> problems =
        replacementsNotInEffect("libpappl.so", papplReplacements());
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "%s: %s\n", appName, problem.c_str());
    }
    if (!problems.empty()) {
        std::fprintf(stderr, "%s: not starting: without these replacements PAPPL's answers "
                             "would be wrong\n", appName);
    }
    return problems.empty();
}

// PAPPL 1.3 looks up the translation of the footer on every page of its own in a language it
// translates, and crashes on a missing one. None of its pages is served while its web interface
// is off; the footer is there so that none could stop the server if one were.
constexpr const char* footerHtml = "tactwrap-printer-app " TACTWRAP_VERSION;

// The formats other than the driver's own reach the printer through filters, which belong to
// the system and must be there before it runs.
void addFilters(pappl_system_t* system) {
    for (const DocumentFormat& format : documentFormats) {
        if (&format == &driverFormat) continue;
        papplSystemAddMIMEFilter(system, format.mimeType, driverFormat.mimeType,
                                 printOtherJob, const_cast<DocumentFormat*>(&format));
    }
}

// Jobs wait in ~/.config/tactwrap-printer-app.d unless -o spool-directory names a folder,
// as in other printer applications; without a home, PAPPL's temporary folder.
std::string defaultSpool() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    const std::string config = std::string(home) + "/.config";
    mkdir(config.c_str(), 0700);
    return config + "/" + appName + ".d";
}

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

// The server with the standard options: server-port, listen-hostname, spool-directory,
// log-file, log-level, auth-service, admin-group.
pappl_system_t* makeSystem(int numOptions, cups_option_t* options, void*) {
    auto option = [&](const char* name) {
        return cupsGetOption(name, numOptions, options);
    };
    int port = 0;
    if (const char* value = option("server-port")) {
        std::optional<int32_t> number = toInt32(value);
        if (!number || *number < 0 || *number > 65535) {
            std::fprintf(stderr, "%s: bad server-port \"%s\"\n", appName, value);
            return nullptr;
        }
        port = *number;
    }
    startGroupStopper();
    const std::string spool = option("spool-directory") ? option("spool-directory") : defaultSpool();
    pappl_system_t* system = papplSystemCreate(
        PAPPL_SOPTIONS_MULTI_QUEUE, appName, port,
        "_print,_universal", spool.empty() ? nullptr : spool.c_str(), option("log-file"),
        logLevel(option("log-level")), option("auth-service"), false);
    if (!system) return nullptr;
    papplSystemSetPrinterDrivers(system, 1, drivers, autoAdd, announceAddedPrinter, driverData,
                                 nullptr);
    if (const char* group = option("admin-group")) papplSystemSetAdminGroup(system, group);
    papplSystemAddListeners(system, option("listen-hostname"));
    addFilters(system);
    papplSystemSetEventCallback(system, stopCancelledJobs, nullptr);
    stopJobsWhenTheApplicationEnds(system);
    // The application keeps its state itself (state_file.h); its printers are made as it is
    // read, so the drivers (set above) come first.
    useStateFile(system, stateFilePath(appName));
    queueLoadedJobs(system);
    // The application's own pages take the place of PAPPL's (turned off above); settings saved
    // there are kept beside the jobs.
    setSettingsFolder(spool.empty() ? papplGetTempDir() : spool);
    addWebPages(system, drivers[0]);
    return system;
}

bool noStatus(pappl_printer_t*) { return true; }

// PAPPL takes no driver without raster callbacks, though raster jobs never reach this one:
// they are refused when sent (pappl_overrides.cpp).
bool noRasterJob(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*) { return false; }
bool noRasterPage(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned) { return false; }
bool noRasterLine(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned,
                  const unsigned char*) {
    return false;
}

bool driverData(pappl_system_t*, const char* driverName, const char*, const char*,
                pappl_pr_driver_data_t* data, ipp_t**, void*) {
    if (std::strcmp(driverName, drivers[0].name) != 0) return false;

    data->printfile_cb = printTextJob;
    data->status_cb = noStatus;
    data->rstartjob_cb = data->rendjob_cb = noRasterJob;
    data->rstartpage_cb = data->rendpage_cb = noRasterPage;
    data->rwriteline_cb = noRasterLine;
    data->format = driverFormat.mimeType;
    std::snprintf(data->make_and_model, sizeof data->make_and_model, "%s", drivers[0].description);
    data->ppm = 1;
    data->kind = PAPPL_KIND_DOCUMENT;
    data->color_supported = PAPPL_COLOR_MODE_MONOCHROME;
    data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
    data->content_default = PAPPL_CONTENT_TEXT;
    data->quality_default = IPP_QUALITY_NORMAL;
    data->scaling_default = PAPPL_SCALING_NONE;
    data->raster_types = PAPPL_PWG_RASTER_TYPE_BLACK_1;
    // Both sides are embossed as the translator lays them out; to clients it is one stream.
    data->sides_supported = PAPPL_SIDES_ONE_SIDED;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;
    data->num_resolution = 1;
    data->x_resolution[0] = data->y_resolution[0] = 100;
    data->x_default = data->y_default = 100;
    data->num_media = 1;
    data->media[0] = brailleMedia;
    data->num_source = 1;
    data->source[0] = "main";
    data->num_type = 1;
    data->type[0] = "stationery";
    pappl_media_col_t& media = data->media_default;
    std::snprintf(media.size_name, sizeof media.size_name, "%s", brailleMedia);
    media.size_width = paperWidth;
    media.size_length = paperLength;
    std::snprintf(media.source, sizeof media.source, "%s", "main");
    std::snprintf(media.type, sizeof media.type, "%s", "stationery");
    data->media_ready[0] = media;
    return true;
}

// The driver for a device that `add` or the web interface offers.
const char* autoAdd(const char*, const char* uri, const char*, void*) {
    return parseDeviceUri(uri) ? drivers[0].name : nullptr;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The serial line is reached through the group dialout; nothing here needs root, and a
    // server on the network must not have it.
    if (geteuid() == 0) {
        std::fprintf(stderr,
                     "tactwrap-printer-app: run it as an ordinary user in the group dialout, "
                     "not as root\n");
        return 1;
    }
    // The administrator's password lives beside the state; `password` sets it for the server.
    useAdminPasswordFile(adminPasswordPath(appName));
    if (argc > 1 && std::strcmp(argv[1], "password") == 0) {
        return setAdminPasswordFromInput(appName);
    }
    // The sub-commands rely on them too: without them, one would start a server by surprise.
    if (!papplReplacementsInEffect()) return 1;
    addEmbosserDeviceScheme();
    return papplMainloop(argc, argv, TACTWRAP_VERSION, footerHtml, 1, drivers, autoAdd, driverData, nullptr,
                         nullptr, makeSystem, nullptr, nullptr);
}
