#include "job/unexplained_abort.h"

#include <cstring>
#include <optional>
#include <string>

#include "job/raster_pages.h"

namespace {

using Clock = std::chrono::steady_clock;

// A job's end told without a printer's state after it (a cancel) stays until the thread's next
// event: PAPPL frees a job a minute after its end at the soonest, so it is looked at only while
// it is younger than this, and forgotten once it is older.
constexpr auto stillValid = std::chrono::seconds(10);

bool isRaster(const char* format) {
    return format && (std::strcmp(format, "image/pwg-raster") == 0 ||
                      std::strcmp(format, "image/urf") == 0);
}

}  // namespace

void UnexplainedAborts::name(pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event) {
    const Clock::time_point now = Clock::now();
    std::optional<EndedJob> ended;
    {
        RankedLock lock(guard);
        // The threads that have ended leave what they were told behind.
        for (auto old = endedHere.begin(); old != endedHere.end();) {
            old = now - old->second.at > stillValid ? endedHere.erase(old) : std::next(old);
        }
        auto here = endedHere.find(std::this_thread::get_id());
        if (here != endedHere.end()) {
            ended = here->second;
            endedHere.erase(here);
        }
        if (job && (event & PAPPL_EVENT_JOB_COMPLETED)) {
            endedHere[std::this_thread::get_id()] = EndedJob{printer, job, now};
            return;
        }
    }
    if (!ended || job || !(event & PAPPL_EVENT_PRINTER_STATE_CHANGED) ||
        printer != ended->printer || now - ended->at > stillValid) {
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
