/*
 * Counts detached threads, which cannot be joined, so that waitForAll can block until each one's
 * body has returned.
 */
#include "processes/system_threads.h"

#include <pthread.h>

namespace {

struct Started {
    void (*body)(void*);
    void* data;
    SystemThreads* threads;
};

}  // namespace

void SystemThreads::threadEnds() {
    RankedLock lock(guard);
    --running;
    ended.notify_all();
}

void* SystemThreads::run(void* started) {
    const Started what = *static_cast<Started*>(started);
    delete static_cast<Started*>(started);
    what.body(what.data);
    what.threads->threadEnds();
    return nullptr;
}

bool SystemThreads::start(void (*body)(void*), void* data) {
    {
        // Counted before the thread exists, or waitForAll could see zero while a new body is about
        // to run.
        RankedLock lock(guard);
        ++running;
    }
    auto* started = new Started{body, data, this};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, run, started) == 0) {
        pthread_detach(thread);
        return true;
    }
    // No thread took over started, so it is freed and the count undone here.
    delete started;
    threadEnds();
    return false;
}

void SystemThreads::waitForAll() {
    std::unique_lock<RankedMutex> lock(guard);
    ended.wait(lock, [this] { return running == 0; });
}
