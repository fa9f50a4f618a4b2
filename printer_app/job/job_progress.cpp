#include "job/job_progress.h"

#include <pappl/pappl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "state/durable_file.h"
#include "settings/integer.h"

namespace {

// Only a folder the application made for a job is ever removed on a record's word.
bool isJobFolder(const std::string& folder) {
    return folder.rfind(jobFolderPrefix(), 0) == 0 && folder.find("/..") == std::string::npos;
}

// The record of the job whose document is at document.
std::string progressRecordOf(const std::string& document) { return document + ".progress"; }

// Writes the record whole, flushed to the disk; false when it could not.
bool recordProgress(const std::string& document, const JobProgress& progress) {
    std::ostringstream text;
    text << "copy " << progress.copy << "\ncopies " << progress.copies << "\nfolder "
         << progress.folder << "\n";
    return !replaceFile(progressRecordOf(document), text.str());
}

}  // namespace

std::string jobFolderPrefix() { return std::string(papplGetTempDir()) + "/tactwrap-job-"; }

std::optional<JobProgress> readProgress(const std::string& document) {
    std::optional<std::string> text = readWholeFile(progressRecordOf(document));
    if (!text) return std::nullopt;
    JobProgress progress;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "copy") progress.copy = toInt32(value).value_or(0);
        if (key == "copies") progress.copies = toInt32(value).value_or(1);
        if (key == "folder") progress.folder = value;
    }
    return progress;
}

void removeProgress(const std::string& document) {
    if (std::optional<JobProgress> progress = readProgress(document)) {
        std::error_code ignored;
        if (isJobFolder(progress->folder)) std::filesystem::remove_all(progress->folder, ignored);
    }
    unlink(progressRecordOf(document).c_str());
}

std::string stoppedMessage(const JobProgress& progress) {
    return "Stopped during copy " + std::to_string(progress.copy) + " of " +
           std::to_string(progress.copies) + ": the printer application ended";
}

ProgressRecord::ProgressRecord(pappl_job_t* job, int copies, const std::string& folder)
    : job_(job), progress_{0, copies, folder} {
    write();
}

void ProgressRecord::startCopy(int copy) {
    if (copy <= progress_.copy) return;
    progress_.copy = copy;
    write();
}

void ProgressRecord::write() {
    // A raster job streamed by its client has no document on disk, and nothing to print again.
    const char* document = papplJobGetFilename(job_);
    if (!document) return;
    if (!recordProgress(document, progress_)) {
        papplLogJob(job_, PAPPL_LOGLEVEL_ERROR, "Cannot note on disk how far the job has come");
    }
}
