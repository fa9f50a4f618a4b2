// Which job's processes run where, so that a cancel stops them at once, from the thread that
// takes the Cancel-Job request, rather than whenever the job's own thread next looks; and so
// that the application's end stops every job's processes, the port sender too.
#pragma once

#include <pappl/pappl.h>

#include "processes/child_process.h"

// The stop switch of a job that prints, known to the event callback while this lives. Once
// the application ends, it starts stopped.
class JobStop {
public:
    explicit JobStop(pappl_job_t* job);
    ~JobStop();
    JobStop(const JobStop&) = delete;
    JobStop& operator=(const JobStop&) = delete;

    StopSwitch& stopSwitch() { return switch_; }

private:
    pappl_job_t* job_;
    StopSwitch switch_;
};

// From PAPPL's event callback: a job that has been cancelled has its programs stopped
// (tactwrap, or the PDF text program).
void stopCancelledJob(pappl_job_t* job, pappl_event_t event);

// The application ends: every job's processes are stopped, with their port senders, and a job
// that starts from now on starts stopped.
void stopAllJobs();
