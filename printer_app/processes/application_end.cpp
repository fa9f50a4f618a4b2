#include "processes/application_end.h"

#include <signal.h>

#include <ctime>

#include "processes/job_stops.h"

namespace {

volatile sig_atomic_t stopSignalled = 0;
// PAPPL's own handlers, which note the signal for its run loop; ours passes it on to them.
struct sigaction papplTerm, papplInt;

extern "C" void noteStopSignal(int number) {
    stopSignalled = 1;
    const struct sigaction& pappl = number == SIGTERM ? papplTerm : papplInt;
    if (pappl.sa_handler != SIG_DFL && pappl.sa_handler != SIG_IGN) pappl.sa_handler(number);
}

// PAPPL tells of neither end by an event, and its SIGTERM handler keeps what it noted to
// itself; it sets that handler as its run loop starts, so ours is set from the loop's first
// timer.
bool watch(pappl_system_t* system, void*) {
    static bool handlersSet = false;
    if (!handlersSet) {
        struct sigaction ours {};
        ours.sa_handler = noteStopSignal;
        sigemptyset(&ours.sa_mask);
        sigaction(SIGTERM, &ours, &papplTerm);
        sigaction(SIGINT, &ours, &papplInt);
        handlersSet = true;
    }
    if (!stopSignalled && !papplSystemIsShutdown(system)) return true;
    stopAllJobs();
    return false;
}

}  // namespace

bool applicationIsEnding(pappl_system_t* system) {
    return stopSignalled || papplSystemIsShutdown(system);
}

void stopJobsWhenTheApplicationEnds(pappl_system_t* system) {
    papplSystemAddTimerCallback(system, std::time(nullptr), 1, watch, nullptr);
}
