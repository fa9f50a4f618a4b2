// Which job's processes run where, so that a cancel stops them at once, from the thread that
// takes the Cancel-Job request, rather than whenever the job's own thread next looks; and so
// that the application's end stops every job's processes, the port sender too.
#pragma once

#include <pappl/pappl.h>

#include <map>

#include "application/ranked_mutex.h"
#include "processes/child_process.h"

class JobStops {
public:
    // From PAPPL's event callback: a job that has been cancelled has its programs stopped
    // (tactwrap, or the PDF text program).
    void stopCancelledJob(pappl_job_t* job, pappl_event_t event);

    // The application ends: every job's processes are stopped, with their port senders, and a
    // job that starts from now on starts stopped.
    void stopAll();

private:
    friend class JobStop;

    RankedMutex guard{LockRank::jobStops, "the jobs' stop switches"};
    bool allStopped = false;                       // under guard
    std::map<pappl_job_t*, StopSwitch*> printing;  // under guard
};

// The stop switch of a job that prints, known to the event callback while this lives. Once
// the application ends, it starts stopped.
class JobStop {
public:
    JobStop(JobStops& stops, pappl_job_t* job);
    ~JobStop();
    JobStop(const JobStop&) = delete;
    JobStop& operator=(const JobStop&) = delete;

    StopSwitch& stopSwitch() { return switch_; }

private:
    JobStops& stops_;
    pappl_job_t* job_;
    StopSwitch switch_;
};
