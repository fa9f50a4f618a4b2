// A folder of one job's own in PAPPL's temporary folder (jobFolderPrefix, job_progress.h),
// readable by us alone, removed with everything in it.
#pragma once

#include <string>

class JobFolder {
public:
    JobFolder();
    ~JobFolder();
    JobFolder(const JobFolder&) = delete;
    JobFolder& operator=(const JobFolder&) = delete;

    bool made() const { return !path_.empty(); }
    std::string operator/(const char* name) const { return path_ + "/" + name; }
    // Empty when none could be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
