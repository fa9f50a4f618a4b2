// How far a job has come, kept on disk beside its document while it prints, so that after the
// application has ended in the middle of a job (a kill, a crash, a power cut) the next start
// knows whether anything reached the line: a job that had sent nothing prints again in its
// turn, one that had is ended with the copy it got to, never printed a second time.
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>

struct JobProgress {
    int copy = 0;  // the copy under way, from 1; 0 while nothing has gone to the line
    int copies = 1;
    std::string folder;  // the job's working folder, removed with it
};

// A job's working folder is this prefix and six random characters.
std::string jobFolderPrefix();

std::optional<JobProgress> readProgress(const std::string& document);

// Removes the record and the job's working folder, when it is one of the application's.
void removeProgress(const std::string& document);

// The message of a job that the application's end stopped after it had sent something.
std::string stoppedMessage(const JobProgress& progress);

// The record of a job that prints, kept up to date from the moment its working folder exists.
// It outlives the job's print: job_queue.cpp removes it once the job's end is saved.
class ProgressRecord {
public:
    ProgressRecord(pappl_job_t* job, int copies, const std::string& folder);  // nothing sent yet
    // copy (from 1) may reach the line from now on; a copy already noted is not noted again.
    void startCopy(int copy);
    const JobProgress& progress() const { return progress_; }

private:
    void write();

    pappl_job_t* job_;
    JobProgress progress_;
};
