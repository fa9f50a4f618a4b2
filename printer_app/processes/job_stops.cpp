#include "processes/job_stops.h"

#include <map>
#include <mutex>

namespace {

std::mutex guard;
bool ending = false;
std::map<pappl_job_t*, StopSwitch*>& printing() {
    static std::map<pappl_job_t*, StopSwitch*> byJob;
    return byJob;
}

}  // namespace

JobStop::JobStop(pappl_job_t* job) : job_(job) {
    std::lock_guard<std::mutex> lock(guard);
    printing()[job_] = &switch_;
    if (ending) switch_.stopWholeGroup();
}

JobStop::~JobStop() {
    std::lock_guard<std::mutex> lock(guard);
    printing().erase(job_);
}

void stopCancelledJob(pappl_job_t* job, pappl_event_t event) {
    // PAPPL tells of a cancel as a completed job, before the job's thread has seen it; a job
    // that prints here completes no other way while its stop switch lives. Nothing of PAPPL's
    // is asked: PAPPL 1.4 sends the event holding the job's lock.
    if (!job || !(event & PAPPL_EVENT_JOB_COMPLETED)) return;
    std::lock_guard<std::mutex> lock(guard);
    auto found = printing().find(job);
    if (found != printing().end()) found->second->stop();
}

void stopAllJobs() {
    std::lock_guard<std::mutex> lock(guard);
    ending = true;
    for (auto& job : printing()) job.second->stopWholeGroup();
}
