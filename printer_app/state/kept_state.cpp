#include "state/kept_state.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>

#include "job/job_progress.h"
#include "processes/application_end.h"
#include "processes/system_threads.h"
#include "application/ranked_mutex.h"
#include "queue/job_queue.h"
#include "state/durable_file.h"
#include "state/state_file.h"

namespace {

template <typename Getter, typename Owner>
std::string text(Getter get, Owner* owner) {
    char buffer[1024] = "";
    return get(owner, buffer, sizeof buffer) ? buffer : "";
}

template <typename Owner>
SavedPlace placeOf(Owner* owner, char* (*dnsSd)(Owner*, char*, size_t),
                   char* (*location)(Owner*, char*, size_t),
                   char* (*geo)(Owner*, char*, size_t), char* (*organization)(Owner*, char*, size_t),
                   char* (*unit)(Owner*, char*, size_t),
                   pappl_contact_t* (*contactOf)(Owner*, pappl_contact_t*)) {
    pappl_contact_t contact{};
    contactOf(owner, &contact);
    return {text(dnsSd, owner),        text(location, owner), text(geo, owner),
            text(organization, owner), text(unit, owner),
            {contact.name, contact.email, contact.telephone}};
}

void setContact(pappl_contact_t& contact, const SavedContact& saved) {
    std::snprintf(contact.name, sizeof contact.name, "%s", saved.name.c_str());
    std::snprintf(contact.email, sizeof contact.email, "%s", saved.email.c_str());
    std::snprintf(contact.telephone, sizeof contact.telephone, "%s", saved.telephone.c_str());
}

const char* orNull(const std::string& value) { return value.empty() ? nullptr : value.c_str(); }

struct Collected {
    SavedState state;
    JobQueue* queue = nullptr;
    int printer = 0;
};

void collectJob(pappl_job_t* job, void* data) {
    auto* collected = static_cast<Collected*>(data);
    std::optional<QueuePosition> position = collected->queue->position(job);
    const char* document = papplJobGetFilename(job);
    // A job whose document has not arrived was never accepted: its client hears so.
    if (!position || !document) return;
    const char* name = papplJobGetName(job);
    const char* user = papplJobGetUsername(job);
    const char* format = papplJobGetFormat(job);
    const std::optional<Sides> sides = collected->queue->jobSides(job);
    collected->state.jobs.push_back({collected->printer, papplJobGetID(job), position->order,
                                     name ? name : "", user ? user : "", format ? format : "",
                                     document, collected->queue->jobCopies(job),
                                     sides ? sidesKeyword(*sides) : "", position->heldByUser});
}

void collectPrinter(pappl_printer_t* printer, void* data) {
    if (papplPrinterIsDeleted(printer)) return;
    auto* collected = static_cast<Collected*>(data);
    const char* deviceId = papplPrinterGetDeviceID(printer);
    const char* deviceUri = papplPrinterGetDeviceURI(printer);
    const char* driver = papplPrinterGetDriverName(printer);
    collected->state.printers.push_back(
        {papplPrinterGetID(printer), papplPrinterGetName(printer), driver ? driver : "",
         deviceId ? deviceId : "", deviceUri ? deviceUri : "",
         text(papplPrinterGetPrintGroup, printer), papplPrinterGetNextJobID(printer),
         placeOf(printer, papplPrinterGetDNSSDName, papplPrinterGetLocation,
                 papplPrinterGetGeoLocation, papplPrinterGetOrganization,
                 papplPrinterGetOrganizationalUnit, papplPrinterGetContact),
         collected->queue->pausedByAdministrator(printer)});
    collected->printer = papplPrinterGetID(printer);
    papplPrinterIterateActiveJobs(printer, collectJob, data, 1, 0);
}

}  // namespace

const char* KeptState::interned(const std::string& text) {
    return texts.insert(text).first->c_str();
}

SavedState KeptState::stateOf(pappl_system_t* system) {
    Collected collected;
    collected.queue = &queue_;
    collected.state.nextPrinterId = papplSystemGetNextPrinterID(system);
    collected.state.defaultPrinterId = papplSystemGetDefaultPrinterID(system);
    collected.state.place = placeOf(system, papplSystemGetDNSSDName, papplSystemGetLocation,
                                    papplSystemGetGeoLocation, papplSystemGetOrganization,
                                    papplSystemGetOrganizationalUnit, papplSystemGetContact);
    papplSystemIteratePrinters(system, collectPrinter, &collected);
    std::sort(collected.state.jobs.begin(), collected.state.jobs.end(),
              [](const SavedJob& a, const SavedJob& b) { return a.order < b.order; });
    return collected.state;
}

bool KeptState::saveLocked(pappl_system_t* system) {
    std::optional<std::string> why;
    {
        RankedLock lock(saveGuard);
        why = replaceFile(statePath, stateText(stateOf(system)));
        lastSaveFailed = why.has_value();
    }
    if (why) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR,
                 "Cannot save the printers and jobs (%s); the last state saved stays.",
                 why->c_str());
        return false;
    }
    return true;
}

// PAPPL saves only when something changes: a save that failed is tried again until the disk
// takes it. Timers run under the system's lock, so the save runs in a thread of its own.
bool KeptState::retryFailedSave() {
    // Once the application ends, its threads have been waited for; none starts again.
    if (end_.isEnding()) return false;
    if (lastSaveFailed) {
        threads_.start([](void* k) {
            auto* self = static_cast<KeptState*>(k);
            self->saveLocked(self->system_);
        }, this);
    }
    return true;
}

namespace {

template <typename Owner>
void restorePlace(Owner* owner, const SavedPlace& place, void (*dnsSd)(Owner*, const char*),
                  void (*location)(Owner*, const char*), void (*geo)(Owner*, const char*),
                  void (*organization)(Owner*, const char*), void (*unit)(Owner*, const char*),
                  void (*contactTo)(Owner*, pappl_contact_t*)) {
    if (!place.dnsSdName.empty()) dnsSd(owner, place.dnsSdName.c_str());
    location(owner, orNull(place.location));
    geo(owner, orNull(place.geoLocation));
    organization(owner, orNull(place.organization));
    unit(owner, orNull(place.organizationalUnit));
    pappl_contact_t contact{};
    setContact(contact, place.contact);
    contactTo(owner, &contact);
}

// A job of a former run, in its place again. What its progress record says decides: a
// job that had begun a copy ends with the copy it got to; one that had sent nothing waits.
}  // namespace

void KeptState::restoreJob(pappl_system_t* system, pappl_printer_t* printer,
                           const SavedJob& saved) {
    if (access(saved.document.c_str(), R_OK) != 0) {
        papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR,
                        "Job %d of the last run is lost: its document %s cannot be read (%s).",
                        saved.id, saved.document.c_str(), std::strerror(errno));
        return;
    }
    std::optional<std::string> ended;
    if (std::optional<JobProgress> progress = readProgress(saved.document)) {
        if (progress->copy > 0) {
            ended = stoppedMessage(*progress);
        } else {
            removeProgress(saved.document);
        }
    }
    papplPrinterSetNextJobID(printer, saved.id);
    // Made with no options: PAPPL names a job only then, and puts options among the printer's
    // defaults rather than the job's. Its copies and sides are the queue's to keep.
    pappl_job_t* job = papplJobCreateWithFile(printer, saved.user.c_str(), interned(saved.format),
                                              interned(saved.name), 0, nullptr,
                                              saved.document.c_str());
    if (!job) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "Cannot restore job %d of printer %d.", saved.id,
                 saved.printer);
        return;
    }
    if (saved.heldByUser && !ended) papplJobHold(job, nullptr, "indefinite", 0);
    queue_.queueRestoredJob(job, saved.order, {saved.copies, sidesOfKeyword(saved.sides)},
                            ended);
}

void KeptState::restore(pappl_system_t* system, const SavedState& state) {
    restorePlace(system, state.place, papplSystemSetDNSSDName, papplSystemSetLocation,
                 papplSystemSetGeoLocation, papplSystemSetOrganization,
                 papplSystemSetOrganizationalUnit, papplSystemSetContact);
    for (const SavedPrinter& saved : state.printers) {
        pappl_printer_t* printer =
            papplPrinterCreate(system, saved.id, saved.name.c_str(), saved.driver.c_str(),
                               orNull(saved.deviceId), saved.deviceUri.c_str());
        if (!printer) {
            papplLog(system, PAPPL_LOGLEVEL_ERROR, "Cannot restore the printer \"%s\".",
                     saved.name.c_str());
            continue;
        }
        restorePlace(printer, saved.place, papplPrinterSetDNSSDName, papplPrinterSetLocation,
                     papplPrinterSetGeoLocation, papplPrinterSetOrganization,
                     papplPrinterSetOrganizationalUnit, papplPrinterSetContact);
        papplPrinterSetPrintGroup(printer, orNull(saved.printGroup));
        // PAPPL would start a printer's newest job first, and before the system runs: the
        // printer waits, paused, until the queue starts its jobs in their order. One an
        // administrator paused waits for the administrator.
        bool hasJobs = false;
        for (const SavedJob& job : state.jobs) hasJobs = hasJobs || job.printer == saved.id;
        if (saved.paused) {
            papplPrinterPause(printer);
        } else if (hasJobs) {
            queue_.startInOrderWhenRunning(printer);
        }
        for (const SavedJob& job : state.jobs) {
            if (job.printer == saved.id) restoreJob(system, printer, job);
        }
        papplPrinterSetNextJobID(printer, saved.nextJobId);
    }
    papplSystemSetNextPrinterID(system, state.nextPrinterId);
    if (state.defaultPrinterId > 0) papplSystemSetDefaultPrinterID(system, state.defaultPrinterId);
}

namespace {

std::string keptAsideName(const std::string& path) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return path + ".unreadable-" + stamp;
}

}  // namespace

void KeptState::keepIn(pappl_system_t* system, const std::string& path) {
    statePath = path;
    system_ = system;
    std::optional<std::string> written = readWholeFile(path);
    if (!written && errno != ENOENT) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "Cannot read the state file %s: %s", path.c_str(),
                 std::strerror(errno));
    }
    if (written) {
        std::string why;
        std::optional<SavedState> state = parseState(*written, &why);
        if (!state && !isStateText(*written)) {
            // Earlier versions kept PAPPL's own state here: its printers and jobs come over
            // once, through PAPPL's reader, and are saved in this file's format from now on.
            papplLog(system, PAPPL_LOGLEVEL_WARN, "Reading %s as an earlier version wrote it.",
                     path.c_str());
            papplSystemLoadState(system, path.c_str());
        } else if (!why.empty()) {
            // A link keeps it whole under the other name, even on a full disk; the state file
            // itself stays until a state is saved in its place.
            const std::string aside = keptAsideName(path);
            const bool kept = link(path.c_str(), aside.c_str()) == 0;
            papplLog(system, PAPPL_LOGLEVEL_ERROR,
                     "The state file %s cannot be read whole (%s): %s%s; what can be read of it "
                     "is loaded.",
                     path.c_str(), why.c_str(), kept ? "kept as " : "cannot keep it aside: ",
                     kept ? aside.c_str() : std::strerror(errno));
        }
        if (state) restore(system, *state);
    }
}

bool KeptState::saveNow(pappl_system_t* system) {
    if (statePath.empty()) return false;
    return saveLocked(system);
}
