#include "status_text.h"

#include <optional>

#include "device/embosser_device.h"
#include "device/printer_settings.h"
#include "job/copy_message.h"
#include "queue/job_queue.h"

namespace {

constexpr int listedJobs = 20;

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

void addJob(pappl_job_t* job, void* data) {
    auto* jobs = static_cast<std::vector<JobView>*>(data);
    const ipp_jstate_t state = papplJobGetState(job);
    jobs->push_back({papplJobGetID(job), text(papplJobGetName(job)), text(papplJobGetUsername(job)),
                     stateWord(state), text(papplJobGetMessage(job)),
                     jobCopies(job), state < IPP_JSTATE_CANCELED});
}

}  // namespace

std::string printerStateText(pappl_printer_t* printer) {
    if (std::optional<DeviceProblem> problem = deviceProblem(papplPrinterGetDeviceURI(printer))) {
        return problem->message;
    }
    if (papplPrinterGetState(printer) == IPP_PSTATE_STOPPED) return "Stopped";
    const std::optional<std::string> noPause = copiesWithoutPause(settingsInEffect(printer));
    const auto withPauseNote = [&](const std::string& state) {
        return noPause ? state + ". " + *noPause : state;
    };
    std::vector<JobView> active;
    papplPrinterIterateActiveJobs(printer, addJob, &active, 1, listedJobs);
    for (const JobView& job : active) {
        // While its copies go out, the job's message is their progress.
        if (job.state == stateWord(IPP_JSTATE_PROCESSING)) {
            const std::string printing = printingText(job.message, job.name);
            return job.copies > 1 ? withPauseNote(printing) : printing;
        }
    }
    return withPauseNote("Ready");
}

std::vector<JobView> jobsOf(pappl_printer_t* printer) {
    std::vector<JobView> jobs;
    papplPrinterIterateAllJobs(printer, addJob, &jobs, 1, listedJobs);
    return jobs;
}
