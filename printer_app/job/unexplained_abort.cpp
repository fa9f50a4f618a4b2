#include "job/unexplained_abort.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "job/raster_pages.h"

namespace {

using Clock = std::chrono::steady_clock;

struct EndedJob {
    pappl_printer_t* printer = nullptr;
    pappl_job_t* job = nullptr;
    Clock::time_point at;
};

// The job whose end this thread was last told of, until its next event. A job's end told
// without a printer's state after it (a cancel) leaves it here until then: PAPPL frees a job a
// minute after its end at the soonest, so it is looked at only while it is younger than this.
thread_local std::optional<EndedJob> endedHere;
constexpr auto stillValid = std::chrono::seconds(10);

bool isRaster(const char* format) {
    return format && (std::strcmp(format, "image/pwg-raster") == 0 ||
                      std::strcmp(format, "image/urf") == 0);
}

}  // namespace

void nameUnexplainedAbort(pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event) {
    if (job && (event & PAPPL_EVENT_JOB_COMPLETED)) {
        endedHere = EndedJob{printer, job, Clock::now()};
        return;
    }
    const std::optional<EndedJob> ended = std::exchange(endedHere, std::nullopt);
    if (!ended || job || !(event & PAPPL_EVENT_PRINTER_STATE_CHANGED) ||
        printer != ended->printer || Clock::now() - ended->at > stillValid) {
        return;
    }
    if (papplJobGetState(ended->job) != IPP_JSTATE_ABORTED || papplJobGetMessage(ended->job)) {
        return;
    }
    const char* format = papplJobGetFormat(ended->job);
    const std::string message =
        isRaster(format) ? unreadableRaster(1) + ": its page header is damaged"
                         : std::string("The document cannot be read: the printer does not take its "
                                       "kind (") + (format ? format : "no format") + ")";
    papplJobSetMessage(ended->job, "%s", message.c_str());
}
