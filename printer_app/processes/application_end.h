// The application's end, by SIGTERM or SIGINT (which the `shutdown` sub-command sends) or by a
// Shutdown-All-Printers request, stops every job's processes at once instead of letting PAPPL
// wait a minute for the copies under way and then leave them running, and ends the
// application's own threads (the queue's, a save tried again) before PAPPL frees the system:
// PAPPL tells of no shutdown, and leaves its run loop as soon as no job is under way. The jobs
// still waiting stay queued for the next start, and do not keep the application waiting.
#pragma once

#include <pappl/pappl.h>

#include <atomic>

#include "application/ranked_mutex.h"

class JobQueue;
class JobStops;
class KeptState;
class SystemThreads;

// First thing in main, before any thread: SIGTERM and SIGINT stay blocked in every thread and
// reach the application's own watcher, which ends the application, then asks PAPPL to.
void blockStopSignals();

// A Shutdown-All-Printers request: the application ends as a SIGTERM ends it.
void endOnRequest();

class ApplicationEnd {
public:
    ApplicationEnd(JobQueue& queue, JobStops& stops, SystemThreads& threads, KeptState& saves)
        : queue_(queue), stops_(stops), threads_(threads), saves_(saves) {}
    ApplicationEnd(const ApplicationEnd&) = delete;
    ApplicationEnd& operator=(const ApplicationEnd&) = delete;

    // Starts the watcher of the signals.
    void watch(pappl_system_t* system);

    // Whether the application is ending: no job starts from then on.
    bool isEnding() const { return ending; }

private:
    static void* awaitStopSignal(void* end);
    void endOnce();
    void endTheApplication();

    JobQueue& queue_;
    JobStops& stops_;
    SystemThreads& threads_;
    KeptState& saves_;
    pappl_system_t* system_ = nullptr;  // set before the watcher starts
    std::atomic<bool> ending{false};
    RankedMutex endGuard{LockRank::applicationEnd, "the application's end"};  // one end at a time
};
