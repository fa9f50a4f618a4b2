/*
 * Turns PAPPL's printer and job states into the words the web pages show. printerStateText goes
 * through its cases in order, and the first that applies wins: a device problem, a stopped
 * printer, a job being printed, then Ready. Both it and jobsOf walk PAPPL's jobs with addJob,
 * which copies each one into a JobView through the void pointer, so the views stay usable after
 * the walk.
 */
#include "status_text.h"

#include <optional>

#include "application/application.h"
#include "device/embosser_device.h"
#include "device/printer_settings.h"
#include "job/copy_message.h"
#include "queue/job_queue.h"

namespace {

constexpr int listedJobs = 20;

// A std::string must not be built from a null pointer, so null becomes empty text.
std::string text(const char* value) { return value ? value : ""; }

const char* stateWord(ipp_jstate_t state) {
    switch (state) {
        case IPP_JSTATE_PENDING: return "Waiting";
        case IPP_JSTATE_HELD: return "Held";
        case IPP_JSTATE_PROCESSING: return "Printing";
        case IPP_JSTATE_STOPPED: return "Stopped";
        case IPP_JSTATE_CANCELED: return "Canceled";
        case IPP_JSTATE_ABORTED: return "Aborted";
        case IPP_JSTATE_COMPLETED: return "Completed";
    }
    return "Unknown";
}

struct Jobs {
    JobQueue& queue;
    std::vector<JobView> views;
};

void addJob(pappl_job_t* job, void* data) {
    auto* jobs = static_cast<Jobs*>(data);
    const ipp_jstate_t state = papplJobGetState(job);
    // active is true below canceled, which is 7 in IPP: pending 3, held 4, processing 5 and
    // stopped 6.
    jobs->views.push_back({papplJobGetID(job), text(papplJobGetName(job)),
                           text(papplJobGetUsername(job)),
                     stateWord(state), text(papplJobGetMessage(job)),
                     jobs->queue.jobCopies(job), state < IPP_JSTATE_CANCELED});
}

}  // namespace

std::string printerStateText(Application& application, pappl_printer_t* printer) {
    const char* uri = papplPrinterGetDeviceURI(printer);
    if (std::optional<DeviceProblem> problem = application.devices.problem(uri ? uri : "")) {
        return problem->message;
    }
    if (papplPrinterGetState(printer) == IPP_PSTATE_STOPPED) return "Stopped";
    const std::optional<std::string> noPause = copiesWithoutPause(application.settings.inEffect(printer));
    const auto withPauseNote = [&](const std::string& state) {
        return noPause ? state + ". " + *noPause : state;
    };
    Jobs active{application.queue, {}};
    papplPrinterIterateActiveJobs(printer, addJob, &active, 1, listedJobs);
    for (const JobView& job : active.views) {
        // While its copies go out, the job's message is their progress.
        if (job.state == stateWord(IPP_JSTATE_PROCESSING)) {
            const std::string printing = printingText(job.message, job.name);
            // A job of one copy gives its progress alone; one of 3 copies adds the note, as there
            // is a next copy to pause before.
            return job.copies > 1 ? withPauseNote(printing) : printing;
        }
    }
    return withPauseNote("Ready");
}

std::vector<JobView> jobsOf(Application& application, pappl_printer_t* printer) {
    Jobs jobs{application.queue, {}};
    papplPrinterIterateAllJobs(printer, addJob, &jobs, 1, listedJobs);
    return jobs.views;
}
