#include "processes/application_end.h"

#include <pthread.h>
#include <signal.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "processes/job_stops.h"
#include "processes/system_threads.h"
#include "queue/job_queue.h"
#include "state/kept_state.h"

namespace {

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

struct Activity {
    bool printing = false;  // a job's thread is still at work
    bool waiting = false;   // a job waits for the next start
};

void noteJob(pappl_job_t* job, void* data) {
    auto* activity = static_cast<Activity*>(data);
    if (papplJobGetState(job) == IPP_JSTATE_PROCESSING) activity->printing = true;
    activity->waiting = true;
}

void notePrinter(pappl_printer_t* printer, void* data) {
    papplPrinterIterateActiveJobs(printer, noteJob, data, 1, 0);
}

Activity activityOf(pappl_system_t* system) {
    Activity activity;
    papplSystemIteratePrinters(system, notePrinter, &activity);
    return activity;
}

// How long the end waits for the jobs' threads, whose programs it has stopped.
constexpr auto longestJobEnd = std::chrono::seconds(30);

}  // namespace

// The second end finds it done.
void ApplicationEnd::endOnce() {
    {
        RankedLock lock(endGuard);
        if (ending.exchange(true)) return;
        queue_.applicationEnds();
        stops_.stopAll();
        queue_.stop();
        threads_.waitForAll();
    }
    papplLog(system_, PAPPL_LOGLEVEL_INFO, "The application ends; the jobs' programs are stopped.");
}

// The application ends in its own order: no job starts or prints from now on, its threads end,
// the jobs' threads see their stop, and the state is saved. PAPPL 1.3 then waits a minute for
// the jobs still waiting, which the next start prints: with such jobs the process ends here,
// as its state and the jobs' files are on disk and every job's program has been stopped.
void ApplicationEnd::endTheApplication() {
    pappl_system_t* system = system_;
    endOnce();
    const auto deadline = std::chrono::steady_clock::now() + longestJobEnd;
    while (activityOf(system).printing && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (saves_.saveNow(system) && activityOf(system).waiting) {
        papplLog(system, PAPPL_LOGLEVEL_INFO, "The jobs still waiting print at the next start.");
        std::_Exit(0);
    }
    papplSystemShutdown(system);
}

// Every thread keeps SIGTERM and SIGINT blocked (the mask is inherited), so that they reach
// this thread alone, whoever else has set a handler for them.
void* ApplicationEnd::awaitStopSignal(void* end) {
    const sigset_t signals = stopSignals();
    int number = 0;
    if (sigwait(&signals, &number) == 0) static_cast<ApplicationEnd*>(end)->endTheApplication();
    return nullptr;
}


void blockStopSignals() {
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void ApplicationEnd::watch(pappl_system_t* system) {
    system_ = system;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, awaitStopSignal, this) == 0) pthread_detach(thread);
}

void endOnRequest() { kill(getpid(), SIGTERM); }
