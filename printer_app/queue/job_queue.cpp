// Takes the place of three functions of PAPPL 1.3 (the pattern of pappl_overrides.cpp):
// _papplJobSubmitFile, which PAPPL calls once a job's document is spooled and before the client
// is answered, _papplPrinterCheckJobs, which PAPPL calls whenever a job may start, and
// papplSystemDelete, which must wait for the queue's threads. Jobs are started here, by the job
// thread PAPPL itself runs (_papplJobProcess), one per line.
#include "queue/job_queue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "processes/application_end.h"
#include "state/durable_file.h"
#include "device/embosser_device.h"
#include "job/job_progress.h"
#include "library_original.h"
#include "queue/line_order.h"
#include "state/state_file.h"
#include "processes/system_threads.h"

namespace {

using JobKey = std::pair<int, int>;  // printer id, job id

JobKey keyOf(pappl_job_t* job) {
    return {papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job)};
}

std::mutex guard;
uint64_t lastAccepted = 0;                // under guard
std::map<JobKey, uint64_t> acceptedAs;    // under guard: each waiting job's place in the order
std::map<JobKey, std::string> underWay;   // under guard: started and not yet ended, by line

uint64_t placeOf(const JobKey& key) {
    auto found = acceptedAs.find(key);
    if (found != acceptedAs.end()) return found->second;
    return acceptedAs[key] = ++lastAccepted;
}

std::string lineOfPrinter(pappl_printer_t* printer) {
    const char* uri = papplPrinterGetDeviceURI(printer);
    std::optional<DeviceUri> target = parseDeviceUri(uri ? uri : "");
    return target ? lineOf(target->device) : std::string(uri ? uri : "");
}

// The pending jobs of the printers that may print, as the line's turn sees them.
struct Waiting {
    std::vector<WaitingJob> jobs;
    std::map<JobKey, pappl_job_t*> byKey;
    std::set<JobKey> active;  // every job not yet ended, waiting or not
    std::string line;         // of the printer being looked at
    bool mayPrint = false;    // whether that printer may start a job
};

void noteIfWaiting(pappl_job_t* job, void* data) {
    auto* waiting = static_cast<Waiting*>(data);
    const JobKey key = keyOf(job);
    waiting->active.insert(key);
    if (!waiting->mayPrint || papplJobGetState(job) != IPP_JSTATE_PENDING) return;
    if (underWay.count(key) != 0) return;  // started; PAPPL has not yet marked it so
    waiting->jobs.push_back({waiting->line, key.first, key.second, placeOf(key)});
    waiting->byKey[key] = job;
}

void noteWaitingJobsOf(pappl_printer_t* printer, void* data) {
    auto* waiting = static_cast<Waiting*>(data);
    waiting->mayPrint =
        !papplPrinterIsDeleted(printer) && papplPrinterGetState(printer) != IPP_PSTATE_STOPPED;
    waiting->line = lineOfPrinter(printer);
    papplPrinterIterateActiveJobs(printer, noteIfWaiting, data, 1, 0);
}

void runJob(void* data);

// Starts every waiting job whose turn it is.
void startJobsInOrder(pappl_system_t* system) {
    // A job started before the system runs, or once it stops, would be lost by PAPPL; one
    // started while the application ends would be stopped at once and lost to its user.
    if (!papplSystemIsRunning(system) || applicationIsEnding(system)) return;
    std::lock_guard<std::mutex> lock(guard);
    Waiting waiting;
    papplSystemIteratePrinters(system, noteWaitingJobsOf, &waiting);
    // A job cancelled or refused before it started needs its place no more.
    for (auto place = acceptedAs.begin(); place != acceptedAs.end();) {
        place = waiting.active.count(place->first) != 0 ? std::next(place) : acceptedAs.erase(place);
    }
    std::set<std::string> busyLines;
    std::set<int> busyPrinters;
    for (const auto& [key, line] : underWay) {
        busyLines.insert(line);
        busyPrinters.insert(key.first);
    }
    for (const WaitingJob& next : jobsToStart(waiting.jobs, busyLines, busyPrinters)) {
        const JobKey key{next.printer, next.job};
        pappl_job_t* job = waiting.byKey[key];
        if (!startSystemThread(runJob, job)) {
            papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Cannot start the job's thread; it waits");
            continue;
        }
        underWay[key] = next.line;
        papplLogJob(job, PAPPL_LOGLEVEL_DEBUG, "Starting the job, its line's turn.");
    }
}

// The queue's threads go on using the system after PAPPL's job thread has ended their job.
void runJob(void* data) {
    static auto* process = library<void*(pappl_job_t*)>("_papplJobProcess");
    auto* job = static_cast<pappl_job_t*>(data);
    const JobKey key = keyOf(job);
    pappl_system_t* system = papplPrinterGetSystem(papplJobGetPrinter(job));
    // PAPPL lets go of the document's name when the job ends.
    const char* filename = papplJobGetFilename(job);
    const std::string document = filename ? filename : "";
    process(job);
    // Its end is on disk before the record of how far it came goes.
    saveStateNow(system);
    if (!document.empty()) removeProgress(document);
    {
        std::lock_guard<std::mutex> lock(guard);
        underWay.erase(key);
        acceptedAs.erase(key);
    }
    startJobsInOrder(system);
}

// The job's line in the state, its attributes and its document reach the disk before the
// client is answered. (PAPPL writes every waiting job's attributes again at each save, the same
// each time; only the new job's are flushed here, as flushing all at every save would cost as
// much as the queue is long.)
void keepAcceptedJob(pappl_job_t* job, const std::string& document) {
    saveStateNow(papplPrinterGetSystem(papplJobGetPrinter(job)));
    syncPath(document);
    const std::string spool = document.substr(0, document.rfind('/'));
    char attributes[1024];
    int fd = papplJobOpenFile(job, attributes, sizeof attributes, spool.c_str(), "ipp", "r");
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    syncPath(spool);
}

// A job a former run accepted: its document was whole when it was accepted, so the time the
// document was last written gives the order of acceptance.
struct LoadedJob {
    timespec written{};
    JobKey key;
};

void noteLoadedJob(pappl_job_t* job, void* data) {
    struct stat document {};
    const char* filename = papplJobGetFilename(job);
    if (!filename || stat(filename, &document) != 0) return;
    static_cast<std::vector<LoadedJob>*>(data)->push_back({document.st_mtim, keyOf(job)});
}

void noteLoadedJobsOf(pappl_printer_t* printer, void* data) {
    papplPrinterIterateActiveJobs(printer, noteLoadedJob, data, 1, 0);
}

// PAPPL runs timers once the system runs; the jobs start from a thread of their own, as a
// timer runs under the system's lock.
bool startLoadedJobs(pappl_system_t* system, void*) {
    startSystemThread([](void* data) { startJobsInOrder(static_cast<pappl_system_t*>(data)); },
                      system);
    return false;
}

}  // namespace

void queueLoadedJobs(pappl_system_t* system) {
    std::vector<LoadedJob> loaded;
    papplSystemIteratePrinters(system, noteLoadedJobsOf, &loaded);
    std::sort(loaded.begin(), loaded.end(), [](const LoadedJob& a, const LoadedJob& b) {
        return std::tie(a.written.tv_sec, a.written.tv_nsec, a.key) <
               std::tie(b.written.tv_sec, b.written.tv_nsec, b.key);
    });
    {
        std::lock_guard<std::mutex> lock(guard);
        for (const LoadedJob& job : loaded) acceptedAs[job.key] = ++lastAccepted;
    }
    papplSystemAddTimerCallback(system, 0, 0, startLoadedJobs, nullptr);
}

extern "C" {

void _papplJobSubmitFile(pappl_job_t* job, const char* filename) {
    static auto* submit = library<void(pappl_job_t*, const char*)>(__func__);
    {
        std::lock_guard<std::mutex> lock(guard);
        acceptedAs[keyOf(job)] = ++lastAccepted;
    }
    // The job may have printed and let go of its document's name by the time submit returns.
    const std::string document = filename;
    submit(job, filename);  // which asks for the job to start: _papplPrinterCheckJobs below
    keepAcceptedJob(job, document);
}

void _papplPrinterCheckJobs(pappl_printer_t* printer) {
    startJobsInOrder(papplPrinterGetSystem(printer));
}

void papplSystemDelete(pappl_system_t* system) {
    static auto* remove = library<void(pappl_system_t*)>(__func__);
    waitForSystemThreads();
    remove(system);
}

}  // extern "C"
