#include "queue/line_use.h"

#include <algorithm>

LineUse::LineUse(JobQueue& queue, pappl_job_t* job)
    : queue_(queue), job_(job), line_(lineOfPrinter(papplJobGetPrinter(job))) {
    const int printer = papplPrinterGetID(papplJobGetPrinter(job));
    std::unique_lock<RankedMutex> lock(queue_.guard);
    JobQueue::Entry& entry = queue_.entryOf(job);
    if (entry.printed) {
        printedBefore_ = true;
        return;
    }
    entry.printed = true;
    entry.printing = true;
    endedByFormerRun_ = entry.endedByFormerRun;
    if (endedByFormerRun_) return;
    const LineClaim claim{entry.order, printer};
    auto& waiters = queue_.lineWaiters[line_];
    waiters.push_back({claim, job});
    queue_.changed.wait(lock, [&] {
        if (queue_.linesClosed) return true;
        LineView view = queue_.viewOf(line_);
        // The job's own claim is not one that comes before it.
        view.started.erase(std::remove_if(view.started.begin(), view.started.end(),
                                          [&](const LineClaim& c) {
                                              return c.order == claim.order;
                                          }),
                           view.started.end());
        return mayTakeLine(view, claim);
    });
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                 [&](const auto& waiter) { return waiter.second == job; }),
                  waiters.end());
    if (queue_.linesClosed) return;
    queue_.lineHolders[line_] = job;
    holdsLine_ = true;
}

bool LineUse::outcomeOfTheFirstPrint() {
    std::unique_lock<RankedMutex> lock(queue_.guard);
    // Once the first print has ended whole, its printer's next job chosen too.
    queue_.changed.wait(lock, [&] {
        const JobQueue::Entry& entry = queue_.entryOf(job_);
        return entry.outcome.has_value() && !entry.printing;
    });
    return *queue_.entryOf(job_).outcome;
}

void LineUse::setOutcome(bool printed) {
    RankedLock lock(queue_.guard);
    queue_.entryOf(job_).outcome = printed;
    queue_.changed.notify_all();
}

LineUse::~LineUse() {
    RankedLock holds(queue_.holdsChanging);
    {
        RankedLock lock(queue_.guard);
        if (holdsLine_) queue_.lineHolders.erase(line_);
        if (!printedBefore_) queue_.entryOf(job_).printing = false;
        queue_.wake = true;
        queue_.changed.notify_all();
    }
    // PAPPL chooses the printer's next job as this one ends. Its former momentary hold, if the
    // queue has not let it go, now holds the rest behind the first of them.
    if (!printedBefore_) queue_.holdAllButTheFirst(papplJobGetPrinter(job_));
}
