// A job that PAPPL ends aborted by itself, before any callback of the application has run (a
// raster stream whose first page header its reader refuses), would say no more than "Job
// aborted.": it is given a message that names what was wrong.
#pragma once

#include <pappl/pappl.h>

#include <chrono>
#include <map>
#include <thread>

#include "application/ranked_mutex.h"

class UnexplainedAborts {
public:
    // From PAPPL's event callback, for every event. PAPPL tells of a job's end (holding the
    // job's lock, so nothing is asked of the job then) and, in the same thread, of its
    // printer's state once the job's lock is let go: the message is set there, before PAPPL
    // answers the client.
    void name(pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event);

private:
    struct EndedJob {
        pappl_printer_t* printer = nullptr;
        pappl_job_t* job = nullptr;
        std::chrono::steady_clock::time_point at;
    };

    RankedMutex guard{LockRank::endedJobs, "the jobs whose end was told"};
    // By thread: the job whose end the thread was last told of, until its next event.
    std::map<std::thread::id, EndedJob> endedHere;  // under guard
};
