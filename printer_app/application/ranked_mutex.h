// The application's locks, each with its rank: a thread takes them in the order of their ranks,
// never a lower or equal rank while it holds a higher one, so that no two threads can wait for
// each other. In debug builds (the sanitizer build among them) a lock taken out of order ends
// the program at once, naming both locks; a release build only locks.
#pragma once

#include <mutex>

// The order, first to last. One lock of a rank at a time.
enum class LockRank : int {
    momentaryHolds = 1,  // the queue's changes of momentary holds, outside PAPPL's locks too
    applicationEnd,      // one end at a time
    save,                // one save of the state at a time
    settingsSave,        // one save of a printer's settings at a time
    announcedSides,      // the sides-default each printer was last told
    queue,               // the queue's jobs, lines and order
    jobStops,            // the stop switches of the jobs that print
    systemThreads,       // the count of the application's threads
    openDevices,         // the embosser devices open now
    deviceProblems,      // what last went wrong with each device
    endedJobs,           // the jobs whose end an event told, by thread
    logins,              // the login sessions and the wrong-password throttle
    brailleLibrary,      // liblouis, which is not safe from two threads
    recognitionLanguages,  // the recognition languages found so far
};

// A mutex with a rank and a name. It is BasicLockable: std::lock_guard and std::unique_lock
// take it, and std::condition_variable_any waits on it.
class RankedMutex {
public:
    constexpr RankedMutex(LockRank rank, const char* name) : rank_(rank), name_(name) {}
    RankedMutex(const RankedMutex&) = delete;
    RankedMutex& operator=(const RankedMutex&) = delete;

    void lock();
    void unlock();

    LockRank rank() const { return rank_; }
    const char* name() const { return name_; }

private:
    std::mutex mutex_;
    const LockRank rank_;
    const char* const name_;
};

using RankedLock = std::lock_guard<RankedMutex>;
