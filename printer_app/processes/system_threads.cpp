/*
 * Counts detached threads under a mutex, from before each is created until its body returns, so
 * that a wait for zero covers them without joining.
 */
#include "processes/system_threads.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>

namespace {

std::mutex guard;
std::condition_variable ended;
int running = 0;  // under guard

struct Started {
    void (*body)(void*);
    void* data;
};

void threadEnds() {
    std::lock_guard<std::mutex> lock(guard);
    --running;
    ended.notify_all();
}

void* run(void* started) {
    const Started what = *static_cast<Started*>(started);
    delete static_cast<Started*>(started);
    what.body(what.data);
    threadEnds();
    return nullptr;
}

}  // namespace

bool startSystemThread(void (*body)(void*), void* data) {
    {
        std::lock_guard<std::mutex> lock(guard);
        // Counted before the thread exists: if the thread counted itself, a wait just after its
        // creation could still find zero and return early.
        ++running;
    }
    auto* started = new Started{body, data};
    pthread_t thread;
    if (pthread_create(&thread, nullptr, run, started) == 0) {
        pthread_detach(thread);
        return true;
    }
    // No thread took it over, so it is freed here and the count taken back, or the wait would
    // never end.
    delete started;
    threadEnds();
    return false;
}

void waitForSystemThreads() {
    std::unique_lock<std::mutex> lock(guard);
    ended.wait(lock, [] { return running == 0; });
}
