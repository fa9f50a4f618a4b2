// The application's own threads that use PAPPL's system (the queue's, a save tried again):
// PAPPL frees the system once its run loop has ended, so the application's end
// (application_end.h) waits for these first.
#pragma once

#include <condition_variable>

#include "application/ranked_mutex.h"

class SystemThreads {
public:
    // Runs body(data) in a thread of its own, counted until body returns; false when no thread
    // could be started.
    bool start(void (*body)(void*), void* data);

    // Returns once every thread started here has ended.
    void waitForAll();

private:
    void threadEnds();
    static void* run(void* started);

    RankedMutex guard{LockRank::systemThreads, "the application's threads"};
    std::condition_variable_any ended;
    int running = 0;  // under guard
};
