// First come, first served on each serial line, with PAPPL's public calls alone. PAPPL starts a
// printer's newest waiting job first, and knows nothing of two printers that share a line.
// Waiting jobs stay pending, as clients must see them (CUPS stops following a job it sees held
// and calls it done). Instead, at each moment PAPPL chooses a printer's next job (a job's end,
// the first start after a restart, a resume), every other waiting job of that printer is held
// for the moment it takes PAPPL to start the one accepted first, then released. A resume is
// PAPPL's own, so a paused printer's device is held open meanwhile: PAPPL then starts none of
// its jobs as it resumes, until the queue has held them and let the device go. And a job that
// starts takes its line only when no job accepted before it still waits for that line on
// another printer (LineUse), so that two jobs never share a line and the first accepted goes
// first.
// The queue's thread saves each job once its document is there, and its end once it has ended.
#pragma once

#include <pappl/pappl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "application/ranked_mutex.h"
#include "braille/braille_choice.h"
#include "queue/line_order.h"

class EmbosserDevices;
class KeptState;
class SystemThreads;
struct QueueScan;
struct QueueDecision;

// What a job was sent with that PAPPL does not hold for a job restored from the saved state.
struct SentOptions {
    int copies = 1;
    std::optional<Sides> sides;  // nothing: the printer's setting
};

// Where a job stands, for the saved state.
struct QueuePosition {
    uint64_t order = 0;
    bool heldByUser = false;  // held by its owner or an administrator
};

class JobQueue {
public:
    JobQueue(SystemThreads& threads, KeptState& saves, EmbosserDevices& devices)
        : threads_(threads), saves_(saves), devices_(devices) {}
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // From PAPPL's event callback: notes a new job and wakes the queue. It calls nothing of
    // PAPPL's, as PAPPL 1.4 sends events while it holds the job's lock.
    void noteJobEvent(pappl_job_t* job, pappl_event_t event);

    // From PAPPL's event callback: a printer's state changed (a pause, a resume); the queue
    // saves the state once it sees an administrator's pause begin or end. It calls nothing of
    // PAPPL's.
    void notePrinterEvent(pappl_event_t event);

    // A printer restored from the saved state: it starts its restored jobs, in their order,
    // once the system runs.
    void startInOrderWhenRunning(pappl_printer_t* printer);

    // A job restored from the saved state, with its place in the order and what it was sent
    // with; endedMessage when a former run had begun to print it: it is then ended with that
    // message, never printed again.
    void queueRestoredJob(pappl_job_t* job, uint64_t order, const SentOptions& sent,
                          std::optional<std::string> endedMessage);

    // The copies a job prints: those it was sent with, or a restored job's saved ones (PAPPL
    // makes it without the attribute).
    int jobCopies(pappl_job_t* job);
    // The sides a job was sent with, or a restored job's saved ones; nothing when it named none.
    std::optional<Sides> jobSides(pappl_job_t* job);

    // Where a job stands, for the saved state; nothing for a job the queue does not know.
    std::optional<QueuePosition> position(pappl_job_t* job);

    // Whether an administrator paused the printer (Pause-Printer), for the saved state: the
    // pause the queue makes itself after a restart is not one.
    bool pausedByAdministrator(pappl_printer_t* printer);

    // Runs the queue's thread, one of the application's counted threads (system_threads.h),
    // from the moment the system runs (a timer starts it) until stop(), which the application
    // calls before PAPPL frees the system.
    void startThread(pappl_system_t* system);
    void stop();

    // The application ends: no job takes a line from now on.
    void applicationEnds();

private:
    friend class LineUse;
    using Clock = std::chrono::steady_clock;

    // What the queue knows of a job that has not ended, by PAPPL's pointer to it (valid while
    // the job is active; an entry goes once its job is no longer active).
    struct Entry {
        uint64_t order = 0;      // its place in the order of creation, which is acceptance's
        bool saved = false;      // its document is there, and it is saved
        bool printed = false;    // its print callback has run
        bool printing = false;   // its print callback runs now
        std::optional<bool> outcome;  // of its print, once that has ended
        std::optional<Clock::time_point> endedAt;  // when the queue saw it no longer active
        std::optional<std::string> endedByFormerRun;
        std::optional<SentOptions> restored;  // a restored job's, which PAPPL does not hold
        std::string document;    // for its progress record, once it ends
    };

    // Jobs held for the moment PAPPL takes to start its printer's next job, `next`.
    struct MomentaryHold {
        pappl_job_t* next = nullptr;
        std::vector<pappl_job_t*> held;
        Clock::time_point since;
    };

    void run();
    void startRestoredPrinters();
    struct GatePass;
    static void gatePrinter(pappl_printer_t* printer, void* pass);
    void gate(pappl_printer_t* printer, bool closing);
    void passGates(bool closing);
    void holdAllButTheFirst(pappl_printer_t* printer);
    QueueDecision decide(const QueueScan& scan);
    Entry& entryOf(pappl_job_t* job);
    bool pausedByAdministratorLocked(pappl_printer_t* printer, bool stopped);
    LineView viewOf(const std::string& line);

    SystemThreads& threads_;
    KeptState& saves_;
    EmbosserDevices& devices_;
    pappl_system_t* system_ = nullptr;  // set as the queue's thread starts

    // Held by whoever changes the momentary holds through PAPPL (hold, release, resume), from
    // the decision to the last call: a job's end taking its printer's next holds and the
    // queue's thread releasing the former ones may not interleave, or both waiting jobs would
    // be pending at the end and PAPPL would start the newer first. Taken outside every other
    // lock, PAPPL's too.
    RankedMutex holdsChanging{LockRank::momentaryHolds, "the queue's momentary holds"};
    // Under holdsChanging: the paused printers (by id) whose device the queue holds open. PAPPL
    // starts no job on a printer whose device is in use, so a resume starts none of the jobs
    // that wait, the newest first, until the queue has held all but the first and let the
    // device go.
    std::set<int> gatedPrinters;
    RankedMutex guard{LockRank::queue, "the queue"};
    std::condition_variable_any changed;  // a scan, an event, a line let go, or the end
    std::map<pappl_job_t*, Entry> known;               // under guard
    std::map<int, MomentaryHold> momentaryHolds;       // under guard, by printer id
    // Under guard: printers restored paused, until the queue's thread has started them in
    // order.
    std::set<pappl_printer_t*> restoredPrinters;
    std::set<pappl_printer_t*> lastPaused;              // under guard: as the last scan saw them
    std::map<std::string, pappl_job_t*> lineHolders;   // under guard: the job printing on each line
    // Under guard: the started jobs waiting for each line.
    std::map<std::string, std::vector<std::pair<LineClaim, pappl_job_t*>>> lineWaiters;
    std::map<std::string, std::vector<LineClaim>> pendingByLine;  // under guard: the last scan's
    uint64_t lastOrder = 0;  // under guard
    bool wake = false;       // under guard
    bool linesClosed = false;  // under guard: the application ends, no job takes its line
    bool stopping = false;   // under guard
};

// The serial line a printer prints on: one name for a /dev/serial/by-id/ link and its device.
std::string lineOfPrinter(pappl_printer_t* printer);
