#include "queue/job_queue.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "device/embosser_device.h"
#include "job/job_progress.h"
#include "processes/system_threads.h"
#include "state/kept_state.h"

namespace {

using Clock = std::chrono::steady_clock;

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

}  // namespace

struct QueueScan {
    std::vector<SeenJob> jobs;
    std::map<int, bool> printerMayPrint;
    std::map<pappl_printer_t*, bool> printerStopped;  // of the printers not deleted
    std::string line;
    int printer = 0;
    bool mayPrint = false;
};

namespace {

void seeJob(pappl_job_t* job, void* data) {
    auto* scan = static_cast<QueueScan*>(data);
    const char* document = papplJobGetFilename(job);
    scan->jobs.push_back({job, scan->printer, papplJobGetState(job), document ? document : "",
                          scan->line, scan->mayPrint});
}

void seePrinter(pappl_printer_t* printer, void* data) {
    auto* scan = static_cast<QueueScan*>(data);
    scan->printer = papplPrinterGetID(printer);
    scan->line = lineOfPrinter(printer);
    const bool stopped = papplPrinterGetState(printer) == IPP_PSTATE_STOPPED;
    scan->mayPrint = !papplPrinterIsDeleted(printer) && !stopped;
    scan->printerMayPrint[scan->printer] = scan->mayPrint;
    if (!papplPrinterIsDeleted(printer)) scan->printerStopped[printer] = stopped;
    papplPrinterIterateActiveJobs(printer, seeJob, data, 1, 0);
}

}  // namespace

// Under guard: whether an administrator paused a printer whose state is stopped or not.
bool JobQueue::pausedByAdministratorLocked(pappl_printer_t* printer, bool stopped) {
    return stopped && restoredPrinters.count(printer) == 0;
}

JobQueue::Entry& JobQueue::entryOf(pappl_job_t* job) {
    auto found = known.find(job);
    if (found != known.end()) return found->second;
    Entry& entry = known[job];
    entry.order = ++lastOrder;
    return entry;
}

// What one look at the jobs decided, done outside the guard.
struct QueueDecision {
    bool save = false;  // a job was accepted or has ended, or a pause began or ended
    std::vector<std::string> endedDocuments;  // their progress records go once that is saved
    std::vector<pappl_job_t*> release;        // momentary holds that have done their work
    bool documentsArriving = false;
};

QueueDecision JobQueue::decide(const QueueScan& scan) {
    QueueDecision decision;
    RankedLock lock(guard);
    std::map<pappl_job_t*, const SeenJob*> active;
    for (const SeenJob& seen : scan.jobs) active[seen.job] = &seen;
    const Clock::time_point now = Clock::now();
    for (auto entry = known.begin(); entry != known.end();) {
        if (active.count(entry->first) != 0) {
            ++entry;
            continue;
        }
        if (entry->second.saved) {
            decision.save = true;
            if (!entry->second.document.empty()) {
                decision.endedDocuments.push_back(entry->second.document);
            }
            entry->second.saved = false;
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
        // A job made after an earlier look was not seen then: it had not ended.
        entry.endedAt.reset();
        if (!entry.saved && !seen.document.empty()) {
            entry.saved = true;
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
                  [this](pappl_job_t* a, pappl_job_t* b) {
                      return known[a].order < known[b].order;
                  });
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

namespace {

// The pending jobs of a printer by their place in the order: the first is to start next.
struct PendingJob {
    uint64_t order;
    pappl_job_t* job;
};

struct Pending {
    std::vector<PendingJob> jobs;
    std::vector<pappl_job_t*> seen;
};

void notePending(pappl_job_t* job, void* data) {
    if (papplJobGetState(job) != IPP_JSTATE_PENDING) return;
    static_cast<Pending*>(data)->seen.push_back(job);
}

}  // namespace

// Holds every pending job of the printer but the one accepted first, which PAPPL then starts
// as the only one it may; the queue's thread lets the others go once it has.
void JobQueue::holdAllButTheFirst(pappl_printer_t* printer) {
    Pending seen;
    papplPrinterIterateActiveJobs(printer, notePending, &seen, 1, 0);
    std::vector<PendingJob>& pending = seen.jobs;
    {
        RankedLock lock(guard);
        for (pappl_job_t* job : seen.seen) pending.push_back({entryOf(job).order, job});
    }
    if (pending.size() < 2) return;
    std::sort(pending.begin(), pending.end(),
              [](const PendingJob& a, const PendingJob& b) { return a.order < b.order; });
    MomentaryHold hold{pending.front().job, {}, Clock::now()};
    for (auto job = pending.begin() + 1; job != pending.end(); ++job) {
        if (papplJobHold(job->job, nullptr, "indefinite", 0)) hold.held.push_back(job->job);
    }
    const int id = papplPrinterGetID(printer);
    RankedLock lock(guard);
    MomentaryHold& kept = momentaryHolds[id];
    kept.next = hold.next;
    kept.since = hold.since;
    kept.held.insert(kept.held.end(), hold.held.begin(), hold.held.end());
}

// The printers restored paused start their jobs in order once the system runs. Each stays
// among the restored ones until it has started, so that a save meanwhile does not take the
// queue's pause for an administrator's.
struct JobQueue::GatePass {
    JobQueue* queue;
    bool closing = false;
    std::set<int> seen;
};

void JobQueue::gatePrinter(pappl_printer_t* printer, void* data) {
    auto* pass = static_cast<GatePass*>(data);
    pass->seen.insert(papplPrinterGetID(printer));
    pass->queue->gate(printer, pass->closing);
}

// Under holdsChanging, for each printer: a paused one has its device held open (PAPPL opens
// none while the printer prints: the next look tries again); one resumed holds its later jobs
// and lets its device go, when PAPPL starts the one accepted first. When the queue stops, every
// device goes.
void JobQueue::gate(pappl_printer_t* printer, bool closing) {
    const int id = papplPrinterGetID(printer);
    const bool gated = gatedPrinters.count(id) != 0;
    const bool stopped = papplPrinterGetState(printer) == IPP_PSTATE_STOPPED;
    const bool keepGated = stopped && !papplPrinterIsDeleted(printer) && !closing;
    // A printer of another scheme (a network URI) keeps PAPPL's order: opening its device
    // would reach the printer.
    if (keepGated && !gated && printerDeviceUri(printer)) {
        HoldingOpen holding(devices_);
        if (papplPrinterOpenDevice(printer)) gatedPrinters.insert(id);
    } else if (!keepGated && gated) {
        if (!stopped) holdAllButTheFirst(printer);
        papplPrinterCloseDevice(printer);
        gatedPrinters.erase(id);
    }
}

void JobQueue::passGates(bool closing) {
    GatePass pass{this, closing, {}};
    papplSystemIteratePrinters(system_, gatePrinter, &pass);
    // A printer deleted meanwhile is gone, and PAPPL with it the device it held open.
    for (auto id = gatedPrinters.begin(); id != gatedPrinters.end();) {
        id = pass.seen.count(*id) != 0 ? std::next(id) : gatedPrinters.erase(id);
    }
}

void JobQueue::startRestoredPrinters() {
    std::set<pappl_printer_t*> printers;
    {
        RankedLock lock(guard);
        printers = restoredPrinters;
    }
    RankedLock holds(holdsChanging);
    for (pappl_printer_t* printer : printers) {
        holdAllButTheFirst(printer);
        papplPrinterResume(printer);
        RankedLock lock(guard);
        restoredPrinters.erase(printer);
    }
}

void JobQueue::run() {
    {
        // A printer an administrator paused is to keep the order when resumed, whenever that is.
        RankedLock holds(holdsChanging);
        passGates(false);
    }
    startRestoredPrinters();
    std::chrono::milliseconds wait = restingWait;
    for (;;) {
        {
            std::unique_lock<RankedMutex> lock(guard);
            changed.wait_for(lock, wait, [this] { return wake || stopping; });
            if (stopping) break;
            wake = false;
        }
        devices_.showProblems(system_);
        QueueDecision decision;
        {
            // The look at the jobs is taken under holdsChanging too: a job that a job's end holds
            // for a moment is then among the jobs seen, never taken for one that has gone and
            // left held for good.
            RankedLock holds(holdsChanging);
            QueueScan scan;
            papplSystemIteratePrinters(system_, seePrinter, &scan);
            decision = decide(scan);
            for (pappl_job_t* job : decision.release) papplJobRelease(job, nullptr);
            // Before a pause is saved, so that a pause on disk is one a resume keeps in order.
            passGates(false);
        }
        wait = decision.documentsArriving || !decision.release.empty() ? arrivingWait : restingWait;
        // A job is on disk once it is accepted, and its end before its record of how far it
        // came goes.
        if (decision.save && saves_.saveNow(system_)) {
            for (const std::string& document : decision.endedDocuments) removeProgress(document);
        }
    }
    RankedLock holds(holdsChanging);
    passGates(true);
}

void JobQueue::startThread(pappl_system_t* system) {
    system_ = system;
    if (!threads_.start([](void* q) { static_cast<JobQueue*>(q)->run(); }, this)) {
        papplLog(system, PAPPL_LOGLEVEL_FATAL, "Cannot start the queue's thread.");
    }
}

LineView JobQueue::viewOf(const std::string& line) {
    LineView view;
    view.busy = lineHolders.count(line) != 0;
    for (const auto& waiter : lineWaiters[line]) view.started.push_back(waiter.first);
    auto pending = pendingByLine.find(line);
    if (pending != pendingByLine.end()) view.pending = pending->second;
    return view;
}

void JobQueue::noteJobEvent(pappl_job_t* job, pappl_event_t event) {
    if (!job) return;
    RankedLock lock(guard);
    // A new job may have the address of one that has gone: it starts afresh.
    if (event & PAPPL_EVENT_JOB_CREATED) {
        Entry fresh;
        fresh.order = ++lastOrder;
        known[job] = fresh;
    }
    wake = true;
    changed.notify_all();
}

void JobQueue::notePrinterEvent(pappl_event_t event) {
    if (!(event & PAPPL_EVENT_PRINTER_STATE_CHANGED)) return;
    RankedLock lock(guard);
    wake = true;
    changed.notify_all();
}

void JobQueue::startInOrderWhenRunning(pappl_printer_t* printer) {
    {
        RankedLock lock(guard);
        restoredPrinters.insert(printer);
    }
    papplPrinterPause(printer);
}

bool JobQueue::pausedByAdministrator(pappl_printer_t* printer) {
    const bool stopped = papplPrinterGetState(printer) == IPP_PSTATE_STOPPED;
    RankedLock lock(guard);
    return pausedByAdministratorLocked(printer, stopped);
}

void JobQueue::queueRestoredJob(pappl_job_t* job, uint64_t order, const SentOptions& sent,
                                std::optional<std::string> endedMessage) {
    const char* document = papplJobGetFilename(job);
    RankedLock lock(guard);
    Entry& entry = known[job];
    entry.order = order;
    entry.restored = sent;
    // Saved by the former run: its record and folder go once its end is saved, even when it
    // ends (as one the former run cut short does, at once) before the queue has looked.
    entry.saved = true;
    entry.document = document ? document : "";
    entry.endedByFormerRun = std::move(endedMessage);
    lastOrder = std::max(lastOrder, order);
}

int JobQueue::jobCopies(pappl_job_t* job) {
    if (ipp_attribute_t* copies = papplJobGetAttribute(job, "copies")) {
        return std::max(1, ippGetInteger(copies, 0));
    }
    RankedLock lock(guard);
    auto found = known.find(job);
    if (found == known.end() || !found->second.restored) return 1;
    return std::max(1, found->second.restored->copies);
}

std::optional<Sides> JobQueue::jobSides(pappl_job_t* job) {
    // Sides the printer does not offer (PAPPL ignores them, and says so) are none.
    if (ipp_attribute_t* sides = papplJobGetAttribute(job, "sides")) {
        const char* keyword = ippGetString(sides, 0, nullptr);
        return sidesOfKeyword(keyword ? keyword : "");
    }
    RankedLock lock(guard);
    auto found = known.find(job);
    if (found == known.end() || !found->second.restored) return std::nullopt;
    return found->second.restored->sides;
}

std::optional<QueuePosition> JobQueue::position(pappl_job_t* job) {
    const bool held = papplJobGetState(job) == IPP_JSTATE_HELD;
    RankedLock lock(guard);
    auto found = known.find(job);
    if (found == known.end()) return std::nullopt;
    bool momentary = false;
    for (const auto& hold : momentaryHolds) {
        const auto& jobs = hold.second.held;
        momentary = momentary || std::find(jobs.begin(), jobs.end(), job) != jobs.end();
    }
    return QueuePosition{found->second.order, held && !momentary};
}

void JobQueue::stop() {
    RankedLock lock(guard);
    stopping = true;
    changed.notify_all();
}

void JobQueue::applicationEnds() {
    RankedLock lock(guard);
    linesClosed = true;
    changed.notify_all();
}

std::string lineOfPrinter(pappl_printer_t* printer) {
    if (std::optional<DeviceUri> parsed = printerDeviceUri(printer)) return lineOf(parsed->device);
    const char* uri = papplPrinterGetDeviceURI(printer);
    return uri ? uri : "";
}
