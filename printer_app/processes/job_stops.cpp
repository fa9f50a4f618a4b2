#include "processes/job_stops.h"

JobStop::JobStop(JobStops& stops, pappl_job_t* job) : stops_(stops), job_(job) {
    RankedLock lock(stops_.guard);
    stops_.printing[job_] = &switch_;
    if (stops_.allStopped) switch_.stopWholeGroup();
}

JobStop::~JobStop() {
    RankedLock lock(stops_.guard);
    stops_.printing.erase(job_);
}

void JobStops::stopCancelledJob(pappl_job_t* job, pappl_event_t event) {
    // PAPPL tells of a cancel as a completed job, before the job's thread has seen it; a job
    // that prints here completes no other way while its stop switch lives. Nothing of PAPPL's
    // is asked: PAPPL 1.4 sends the event holding the job's lock.
    if (!job || !(event & PAPPL_EVENT_JOB_COMPLETED)) return;
    RankedLock lock(guard);
    auto found = printing.find(job);
    if (found != printing.end()) found->second->stop();
}

void JobStops::stopAll() {
    RankedLock lock(guard);
    allStopped = true;
    for (auto& job : printing) job.second->stopWholeGroup();
}
