// The system's state kept in the application's own state file (state_file.h): loaded into the
// system before it runs, saved whole whenever PAPPL says something changed and whenever the
// queue accepts a job or sees one end, and saved again every few seconds after a save failed
// (a full disk), the last state saved staying as it was meanwhile.
#pragma once

#include <pappl/pappl.h>

#include <atomic>
#include <set>
#include <string>

#include "application/ranked_mutex.h"

class ApplicationEnd;
class JobQueue;
class SystemThreads;
struct SavedJob;
struct SavedState;

class KeptState {
public:
    KeptState(JobQueue& queue, SystemThreads& threads, const ApplicationEnd& end)
        : queue_(queue), threads_(threads), end_(end) {}
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

    // Loads the state at path into the system, to be saved there from now on. A state that cannot
    // be read is kept aside as <path>.unreadable-<time> and the system starts without it. The
    // drivers must be known first: the printers are made as the state is read. A job that was
    // printing when the application ended is ended with the copy it got to (job_progress.h);
    // one that had sent nothing waits again, in its turn. A printer an administrator paused
    // stays paused.
    void keepIn(pappl_system_t* system, const std::string& path);

    // Saves the state now, from a thread that holds none of PAPPL's locks; false (and logged)
    // when it could not.
    bool saveNow(pappl_system_t* system);

    // PAPPL saves only when something changes: a save that failed is tried again, every
    // retrySeconds, until the disk takes it, in a thread of its own, as the timers run under
    // the system's lock. False once the application ends.
    static constexpr int retrySeconds = 5;
    bool retryFailedSave();

private:
    bool saveLocked(pappl_system_t* system);
    SavedState stateOf(pappl_system_t* system);
    void restore(pappl_system_t* system, const SavedState& state);
    void restoreJob(pappl_system_t* system, pappl_printer_t* printer, const SavedJob& saved);
    const char* interned(const std::string& text);

    JobQueue& queue_;
    SystemThreads& threads_;
    const ApplicationEnd& end_;
    RankedMutex saveGuard{LockRank::save, "the save of the state"};
    std::string statePath;            // set once, before the system runs
    pappl_system_t* system_ = nullptr;  // likewise; for a save tried again
    // Read by a timer, which PAPPL runs holding the system's lock: no mutex is taken there.
    std::atomic<bool> lastSaveFailed{false};
    // PAPPL keeps the name and the format a job is made with as they are given, for the job's
    // life: their texts stay here. Only the restore, before the system runs, adds to them.
    std::set<std::string> texts;
};
