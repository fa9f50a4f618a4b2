// A job's turn on its serial line (line_order.h), and what a job PAPPL starts twice (PAPPL 1.3
// may start one job in two threads) does: its second print waits for the first one's outcome.
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>

#include "queue/job_queue.h"

// A job's use of its line, for as long as it prints: the constructor waits for the job's turn
// on the line (or the application's end); the destructor lets the line go and has the
// printer's job accepted first start next.
class LineUse {
public:
    LineUse(JobQueue& queue, pappl_job_t* job);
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
    JobQueue& queue_;
    pappl_job_t* job_;
    std::string line_;
    bool holdsLine_ = false;
    bool printedBefore_ = false;
    std::optional<std::string> endedByFormerRun_;
};
