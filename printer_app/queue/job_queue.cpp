#include "queue/job_queue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "device/embosser_device.h"
#include "job/job_progress.h"
#include "processes/system_threads.h"
#include "queue/line_order.h"
#include "state/kept_state.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the queue knows of a job that has not ended, by PAPPL's pointer to it (valid while the
// job is active; an entry goes once its job is no longer active).
struct Entry {
    uint64_t order = 0;      // its place in the order of creation, which is acceptance's
    bool accepted = false;   // its document is there, and it is saved
    bool printed = false;    // its print callback has run
    bool printing = false;   // its print callback runs now
    std::optional<bool> outcome;  // of its print, once that has ended
    std::optional<Clock::time_point> endedAt;  // when the queue saw it no longer active
    std::optional<std::string> endedByFormerRun;
    int restoredCopies = 0;  // a restored job's, which PAPPL does not hold
    std::string document;    // for its progress record, once it ends
};

// Jobs held for the moment PAPPL takes to start its printer's next job, `next`.
struct MomentaryHold {
    pappl_job_t* next = nullptr;
    std::vector<pappl_job_t*> held;
    Clock::time_point since;
};

std::mutex guard;
// Held by whoever changes the momentary holds through PAPPL (hold, release, resume), from the
// decision to the last call: a job's end taking its printer's next holds and the queue's thread
// releasing the former ones may not interleave, or both waiting jobs would be pending at the
// end and PAPPL would start the newer first. Taken outside every other lock, PAPPL's too.
std::mutex holdsChanging;
std::condition_variable changed;  // a scan, an event, a line let go, or the end
std::map<pappl_job_t*, Entry> known;               // under guard
std::map<int, MomentaryHold> momentaryHolds;       // under guard, by printer id
// Under guard: printers restored paused, until the queue's thread has started them in order.
std::set<pappl_printer_t*> restoredPrinters;
std::set<pappl_printer_t*> lastPaused;              // under guard: as the last scan saw them
// Under holdsChanging: the paused printers (by id) whose device the queue holds open. PAPPL
// starts no job on a printer whose device is in use, so a resume starts none of the jobs that
// wait, the newest first, until the queue has held all but the first and let the device go.
std::set<int> gatedPrinters;
std::map<std::string, pappl_job_t*> lineHolders;   // under guard: the job printing on each line
std::map<std::string, std::vector<std::pair<LineClaim, pappl_job_t*>>> lineWaiters;  // under guard
std::map<std::string, std::vector<LineClaim>> pendingByLine;  // under guard: the last scan's
uint64_t lastOrder = 0;  // under guard
bool wake = false;       // under guard
bool ending = false;     // under guard
bool stopping = false;   // under guard

// How long the queue sleeps with nothing to do, and while a new job's document is still
// arriving (PAPPL tells of no document's arrival). A momentary hold that PAPPL has not ended by
// starting the next job (a printer that cannot start one) is let go after a while.
constexpr auto restingWait = std::chrono::milliseconds(1000);
constexpr auto arrivingWait = std::chrono::milliseconds(50);
constexpr auto longestMomentaryHold = std::chrono::seconds(10);
constexpr auto keptAfterTheEnd = std::chrono::seconds(60);

struct SeenJob {
    pappl_job_t* job = nullptr;
    int printer = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::string document;
    std::string line;
    bool printerMayPrint = false;
};

struct Scan {
    std::vector<SeenJob> jobs;
    std::map<int, bool> printerMayPrint;
    std::map<pappl_printer_t*, bool> printerStopped;  // of the printers not deleted
    std::string line;
    int printer = 0;
    bool mayPrint = false;
};

void seeJob(pappl_job_t* job, void* data) {
    auto* scan = static_cast<Scan*>(data);
    const char* document = papplJobGetFilename(job);
    scan->jobs.push_back({job, scan->printer, papplJobGetState(job), document ? document : "",
                          scan->line, scan->mayPrint});
}

void seePrinter(pappl_printer_t* printer, void* data) {
    auto* scan = static_cast<Scan*>(data);
    scan->printer = papplPrinterGetID(printer);
    scan->line = lineOfPrinter(printer);
    const bool stopped = papplPrinterGetState(printer) == IPP_PSTATE_STOPPED;
    scan->mayPrint = !papplPrinterIsDeleted(printer) && !stopped;
    scan->printerMayPrint[scan->printer] = scan->mayPrint;
    if (!papplPrinterIsDeleted(printer)) scan->printerStopped[printer] = stopped;
    showDeviceProblem(printer);
    papplPrinterIterateActiveJobs(printer, seeJob, data, 1, 0);
}

// Under guard: whether an administrator paused a printer whose state is stopped or not.
bool pausedByAdministratorLocked(pappl_printer_t* printer, bool stopped) {
    return stopped && restoredPrinters.count(printer) == 0;
}

Entry& entryOf(pappl_job_t* job) {
    auto found = known.find(job);
    if (found != known.end()) return found->second;
    Entry& entry = known[job];
    entry.order = ++lastOrder;
    return entry;
}

// What one look at the jobs decided, done outside the guard.
struct Decision {
    bool save = false;  // a job was accepted or has ended, or a pause began or ended
    std::vector<std::string> endedDocuments;  // their progress records go once that is saved
    std::vector<pappl_job_t*> release;        // momentary holds that have done their work
    bool documentsArriving = false;
};

Decision decide(const Scan& scan) {
    Decision decision;
    std::lock_guard<std::mutex> lock(guard);
    std::map<pappl_job_t*, const SeenJob*> active;
    for (const SeenJob& seen : scan.jobs) active[seen.job] = &seen;
    const Clock::time_point now = Clock::now();
    for (auto entry = known.begin(); entry != known.end();) {
        if (active.count(entry->first) != 0) {
            ++entry;
            continue;
        }
        if (entry->second.accepted) {
            decision.save = true;
            if (!entry->second.document.empty()) {
                decision.endedDocuments.push_back(entry->second.document);
            }
            entry->second.accepted = false;
            entry->second.document.clear();
        }
        // A job PAPPL started twice has its second print wait for the first's outcome: what
        // the queue knew of it stays a while after it ends.
        if (!entry->second.endedAt) entry->second.endedAt = now;
        if (entry->second.printing || now - *entry->second.endedAt < keptAfterTheEnd) {
            ++entry;
            continue;
        }
        entry = known.erase(entry);
    }
    // A pause is on disk as soon as it is seen, so that a kill does not end it.
    std::set<pappl_printer_t*> paused;
    for (const auto& [printer, stopped] : scan.printerStopped) {
        if (pausedByAdministratorLocked(printer, stopped)) paused.insert(printer);
    }
    if (paused != lastPaused) decision.save = true;
    lastPaused = std::move(paused);
    pendingByLine.clear();
    for (const SeenJob& seen : scan.jobs) {
        Entry& entry = entryOf(seen.job);
        if (!entry.accepted && !seen.document.empty()) {
            entry.accepted = true;
            entry.document = seen.document;
            decision.save = true;
        }
        if (seen.document.empty()) decision.documentsArriving = true;
        if (seen.state == IPP_JSTATE_PENDING && seen.printerMayPrint) {
            pendingByLine[seen.line].push_back({entry.order, seen.printer});
        }
    }
    // A momentary hold ends once its printer prints the next job: PAPPL then chooses no other
    // until that one ends, when LineUse holds the others again. A next job that has ended
    // already (one a former run had begun) leaves the first of the held jobs to go next, the
    // others staying held for it in turn. A printer that cannot print, or a hold that has lasted
    // too long, lets them all go.
    for (auto hold = momentaryHolds.begin(); hold != momentaryHolds.end();) {
        MomentaryHold& held = hold->second;
        auto next = active.find(held.next);
        const bool mayPrint =
            scan.printerMayPrint.count(hold->first) != 0 && scan.printerMayPrint.at(hold->first);
        const bool nextEnded = next == active.end() || (known[held.next].printed &&
                                                        !known[held.next].printing);
        const bool nextPrints = next != active.end() && known[held.next].printing;
        const bool tooLong = now - held.since > longestMomentaryHold;
        if (!nextEnded && !nextPrints && mayPrint && !tooLong) {
            ++hold;
            continue;
        }
        std::vector<pappl_job_t*> stillHeld;
        for (pappl_job_t* job : held.held) {
            if (active.count(job) != 0) stillHeld.push_back(job);
        }
        std::sort(stillHeld.begin(), stillHeld.end(),
                  [](pappl_job_t* a, pappl_job_t* b) { return known[a].order < known[b].order; });
        if (nextPrints || !mayPrint || tooLong || stillHeld.size() < 2) {
            decision.release.insert(decision.release.end(), stillHeld.begin(), stillHeld.end());
            hold = momentaryHolds.erase(hold);
            continue;
        }
        decision.release.push_back(stillHeld.front());
        held = {stillHeld.front(), {stillHeld.begin() + 1, stillHeld.end()}, now};
        ++hold;
    }
    changed.notify_all();  // the line waiters see the pending jobs anew
    return decision;
}

// The pending jobs of a printer by their place in the order: the first is to start next.
struct PendingJob {
    uint64_t order;
    pappl_job_t* job;
};

void notePending(pappl_job_t* job, void* data) {
    if (papplJobGetState(job) != IPP_JSTATE_PENDING) return;
    std::lock_guard<std::mutex> lock(guard);
    static_cast<std::vector<PendingJob>*>(data)->push_back({entryOf(job).order, job});
}

// Holds every pending job of the printer but the one accepted first, which PAPPL then starts
// as the only one it may; the queue's thread lets the others go once it has.
void holdAllButTheFirst(pappl_printer_t* printer) {
    std::vector<PendingJob> pending;
    papplPrinterIterateActiveJobs(printer, notePending, &pending, 1, 0);
    if (pending.size() < 2) return;
    std::sort(pending.begin(), pending.end(),
              [](const PendingJob& a, const PendingJob& b) { return a.order < b.order; });
    MomentaryHold hold{pending.front().job, {}, Clock::now()};
    for (auto job = pending.begin() + 1; job != pending.end(); ++job) {
        if (papplJobHold(job->job, nullptr, "indefinite", 0)) hold.held.push_back(job->job);
    }
    std::lock_guard<std::mutex> lock(guard);
    MomentaryHold& kept = momentaryHolds[papplPrinterGetID(printer)];
    kept.next = hold.next;
    kept.since = hold.since;
    kept.held.insert(kept.held.end(), hold.held.begin(), hold.held.end());
}

// Under holdsChanging, for each printer: a paused one has its device held open (PAPPL opens
// none while the printer prints: the next look tries again); one resumed holds its later jobs
// and lets its device go, when PAPPL starts the one accepted first. When the queue stops, every
// device goes.
struct GatePass {
    bool closing = false;
    std::set<int> seen;
};

void gatePrinter(pappl_printer_t* printer, void* data) {
    auto* pass = static_cast<GatePass*>(data);
    const int id = papplPrinterGetID(printer);
    pass->seen.insert(id);
    const bool gated = gatedPrinters.count(id) != 0;
    const bool stopped = papplPrinterGetState(printer) == IPP_PSTATE_STOPPED;
    const bool keepGated = stopped && !papplPrinterIsDeleted(printer) && !pass->closing;
    const char* uri = papplPrinterGetDeviceURI(printer);
    // A printer of another scheme (a network URI) keeps PAPPL's order: opening its device
    // would reach the printer.
    if (keepGated && !gated && parseDeviceUri(uri ? uri : "")) {
        HoldingOpen holding;
        if (papplPrinterOpenDevice(printer)) gatedPrinters.insert(id);
    } else if (!keepGated && gated) {
        if (!stopped) holdAllButTheFirst(printer);
        papplPrinterCloseDevice(printer);
        gatedPrinters.erase(id);
    }
}

void passGates(pappl_system_t* system, bool closing) {
    GatePass pass{closing, {}};
    papplSystemIteratePrinters(system, gatePrinter, &pass);
    // A printer deleted meanwhile is gone, and PAPPL with it the device it held open.
    for (auto id = gatedPrinters.begin(); id != gatedPrinters.end();) {
        id = pass.seen.count(*id) != 0 ? std::next(id) : gatedPrinters.erase(id);
    }
}

// The printers restored paused start their jobs in order once the system runs. Each stays
// among the restored ones until it has started, so that a save meanwhile does not take the
// queue's pause for an administrator's.
void startRestoredPrinters() {
    std::set<pappl_printer_t*> printers;
    {
        std::lock_guard<std::mutex> lock(guard);
        printers = restoredPrinters;
    }
    std::lock_guard<std::mutex> holds(holdsChanging);
    for (pappl_printer_t* printer : printers) {
        holdAllButTheFirst(printer);
        papplPrinterResume(printer);
        std::lock_guard<std::mutex> lock(guard);
        restoredPrinters.erase(printer);
    }
}

void runQueue(void* data) {
    auto* system = static_cast<pappl_system_t*>(data);
    {
        // A printer an administrator paused is to keep the order when resumed, whenever that is.
        std::lock_guard<std::mutex> holds(holdsChanging);
        passGates(system, false);
    }
    startRestoredPrinters();
    std::chrono::milliseconds wait = restingWait;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(guard);
            changed.wait_for(lock, wait, [] { return wake || stopping; });
            if (stopping) break;
            wake = false;
        }
        Scan scan;
        papplSystemIteratePrinters(system, seePrinter, &scan);
        Decision decision;
        {
            std::lock_guard<std::mutex> holds(holdsChanging);
            decision = decide(scan);
            for (pappl_job_t* job : decision.release) papplJobRelease(job, nullptr);
            // Before a pause is saved, so that a pause on disk is one a resume keeps in order.
            passGates(system, false);
        }
        wait = decision.documentsArriving || !decision.release.empty() ? arrivingWait : restingWait;
        // A job is on disk once it is accepted, and its end before its record of how far it
        // came goes.
        if (decision.save && saveStateNow(system)) {
            for (const std::string& document : decision.endedDocuments) removeProgress(document);
        }
    }
    std::lock_guard<std::mutex> holds(holdsChanging);
    passGates(system, true);
}

bool startWorker(pappl_system_t* system, void*) {
    if (!startSystemThread(runQueue, system)) {
        papplLog(system, PAPPL_LOGLEVEL_FATAL, "Cannot start the queue's thread.");
    }
    return false;  // once
}

LineView viewOf(const std::string& line) {
    LineView view;
    view.held = lineHolders.count(line) != 0;
    for (const auto& waiter : lineWaiters[line]) view.started.push_back(waiter.first);
    auto pending = pendingByLine.find(line);
    if (pending != pendingByLine.end()) view.pending = pending->second;
    return view;
}

}  // namespace

void noteJobEvent(pappl_job_t* job, pappl_event_t event) {
    if (!job) return;
    std::lock_guard<std::mutex> lock(guard);
    // A new job may have the address of one that has gone: it starts afresh.
    if (event & PAPPL_EVENT_JOB_CREATED) {
        Entry fresh;
        fresh.order = ++lastOrder;
        known[job] = fresh;
    }
    wake = true;
    changed.notify_all();
}

void notePrinterEvent(pappl_event_t event) {
    if (!(event & PAPPL_EVENT_PRINTER_STATE_CHANGED)) return;
    std::lock_guard<std::mutex> lock(guard);
    wake = true;
    changed.notify_all();
}

void startInOrderWhenRunning(pappl_printer_t* printer) {
    {
        std::lock_guard<std::mutex> lock(guard);
        restoredPrinters.insert(printer);
    }
    papplPrinterPause(printer);
}

bool pausedByAdministrator(pappl_printer_t* printer) {
    const bool stopped = papplPrinterGetState(printer) == IPP_PSTATE_STOPPED;
    std::lock_guard<std::mutex> lock(guard);
    return pausedByAdministratorLocked(printer, stopped);
}

void queueRestoredJob(pappl_job_t* job, uint64_t order, int copies,
                      std::optional<std::string> endedMessage) {
    std::lock_guard<std::mutex> lock(guard);
    Entry& entry = known[job];
    entry.order = order;
    entry.restoredCopies = copies;
    // Saved by the former run: its record and folder go once its end is saved, even when it
    // ends (as one the former run cut short does, at once) before the queue has looked.
    entry.accepted = true;
    const char* document = papplJobGetFilename(job);
    entry.document = document ? document : "";
    entry.endedByFormerRun = std::move(endedMessage);
    lastOrder = std::max(lastOrder, order);
}

int jobCopies(pappl_job_t* job) {
    if (ipp_attribute_t* copies = papplJobGetAttribute(job, "copies")) {
        return std::max(1, ippGetInteger(copies, 0));
    }
    std::lock_guard<std::mutex> lock(guard);
    auto found = known.find(job);
    return found != known.end() ? std::max(1, found->second.restoredCopies) : 1;
}

std::optional<QueuePlace> queuePlace(pappl_job_t* job) {
    const bool held = papplJobGetState(job) == IPP_JSTATE_HELD;
    std::lock_guard<std::mutex> lock(guard);
    auto found = known.find(job);
    if (found == known.end()) return std::nullopt;
    bool momentary = false;
    for (const auto& hold : momentaryHolds) {
        const auto& jobs = hold.second.held;
        momentary = momentary || std::find(jobs.begin(), jobs.end(), job) != jobs.end();
    }
    return QueuePlace{found->second.order, held && !momentary};
}

void startQueueWhenRunning(pappl_system_t* system) {
    papplSystemAddTimerCallback(system, 0, 0, startWorker, nullptr);
}

void stopQueue() {
    std::lock_guard<std::mutex> lock(guard);
    stopping = true;
    changed.notify_all();
}

void queueEnding() {
    std::lock_guard<std::mutex> lock(guard);
    ending = true;
    changed.notify_all();
}

std::string lineOfPrinter(pappl_printer_t* printer) {
    const char* uri = papplPrinterGetDeviceURI(printer);
    std::optional<DeviceUri> parsed = parseDeviceUri(uri ? uri : "");
    return parsed ? lineOf(parsed->device) : std::string(uri ? uri : "");
}

LineUse::LineUse(pappl_job_t* job)
    : job_(job), line_(lineOfPrinter(papplJobGetPrinter(job))) {
    const int printer = papplPrinterGetID(papplJobGetPrinter(job));
    std::unique_lock<std::mutex> lock(guard);
    Entry& entry = entryOf(job);
    if (entry.printed) {
        printedBefore_ = true;
        return;
    }
    entry.printed = true;
    entry.printing = true;
    endedByFormerRun_ = entry.endedByFormerRun;
    if (endedByFormerRun_) return;
    const LineClaim claim{entry.order, printer};
    auto& waiters = lineWaiters[line_];
    waiters.push_back({claim, job});
    changed.wait(lock, [&] {
        if (ending) return true;
        LineView view = viewOf(line_);
        // The job's own claim is not one that comes before it.
        view.started.erase(std::remove_if(view.started.begin(), view.started.end(),
                                          [&](const LineClaim& c) {
                                              return c.accepted == claim.accepted;
                                          }),
                           view.started.end());
        return mayTakeLine(view, claim);
    });
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                 [&](const auto& waiter) { return waiter.second == job; }),
                  waiters.end());
    if (ending) return;
    lineHolders[line_] = job;
    holdsLine_ = true;
}

bool LineUse::outcomeOfTheFirstPrint() {
    std::unique_lock<std::mutex> lock(guard);
    // Once the first print has ended whole, its printer's next job chosen too.
    changed.wait(lock, [&] {
        const Entry& entry = entryOf(job_);
        return entry.outcome.has_value() && !entry.printing;
    });
    return *entryOf(job_).outcome;
}

void LineUse::setOutcome(bool printed) {
    std::lock_guard<std::mutex> lock(guard);
    entryOf(job_).outcome = printed;
    changed.notify_all();
}

LineUse::~LineUse() {
    std::lock_guard<std::mutex> holds(holdsChanging);
    {
        std::lock_guard<std::mutex> lock(guard);
        if (holdsLine_) lineHolders.erase(line_);
        if (!printedBefore_) entryOf(job_).printing = false;
        wake = true;
        changed.notify_all();
    }
    // PAPPL chooses the printer's next job as this one ends. Its former momentary hold, if the
    // queue has not let it go, now holds the rest behind the first of them.
    if (!printedBefore_) holdAllButTheFirst(papplJobGetPrinter(job_));
}
