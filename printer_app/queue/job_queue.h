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

#include <cstdint>
#include <optional>
#include <string>

// From PAPPL's event callback: notes a new job and wakes the queue. It calls nothing of
// PAPPL's, as PAPPL 1.4 sends events while it holds the job's lock.
void noteJobEvent(pappl_job_t* job, pappl_event_t event);

// From PAPPL's event callback: a printer's state changed (a pause, a resume); the queue saves
// the state once it sees an administrator's pause begin or end. It calls nothing of PAPPL's.
void notePrinterEvent(pappl_event_t event);

// A printer restored from the saved state: it starts its restored jobs, in their order, once
// the system runs.
void startInOrderWhenRunning(pappl_printer_t* printer);

// A job restored from the saved state, with its place in the order and its copies; endedMessage
// when a former run had begun to print it: it is then ended with that message, never printed
// again.
void queueRestoredJob(pappl_job_t* job, uint64_t order, int copies,
                      std::optional<std::string> endedMessage);

// The copies a job prints: those it was sent with, or a restored job's saved ones (PAPPL makes
// it without the attribute).
int jobCopies(pappl_job_t* job);

// Where a job stands, for the saved state; nothing for a job the queue does not know.
struct QueuePlace {
    uint64_t order = 0;
    bool heldByUser = false;  // held by its owner or an administrator
};
std::optional<QueuePlace> queuePlace(pappl_job_t* job);

// Whether an administrator paused the printer (Pause-Printer), for the saved state: the pause
// the queue makes itself after a restart is not one.
bool pausedByAdministrator(pappl_printer_t* printer);

// Runs the queue's thread, one of the application's counted threads (system_threads.h), from
// the moment the system runs (a timer starts it) until stopQueue(), which the application calls
// before PAPPL frees the system.
void startQueueWhenRunning(pappl_system_t* system);
void stopQueue();

// The application ends: no job takes a line from now on.
void queueEnding();

// A job's use of its line, for as long as it prints: the constructor waits for the job's turn
// on the line (or the application's end); the destructor lets the line go and has the
// printer's job accepted first start next.
class LineUse {
public:
    explicit LineUse(pappl_job_t* job);
    ~LineUse();
    LineUse(const LineUse&) = delete;
    LineUse& operator=(const LineUse&) = delete;

    // The job printed before (PAPPL started it twice): it must not print again.
    bool printedBefore() const { return printedBefore_; }
    // A former run was stopped while it printed this job: it ends with this message.
    const std::optional<std::string>& endedByFormerRun() const { return endedByFormerRun_; }

    // How the first print of the job ended, once it has: its outcome, set with setOutcome.
    bool outcomeOfTheFirstPrint();
    void setOutcome(bool printed);

private:
    pappl_job_t* job_;
    std::string line_;
    bool holdsLine_ = false;
    bool printedBefore_ = false;
    std::optional<std::string> endedByFormerRun_;
};

// The serial line a printer prints on: one name for a /dev/serial/by-id/ link and its device.
std::string lineOfPrinter(pappl_printer_t* printer);
