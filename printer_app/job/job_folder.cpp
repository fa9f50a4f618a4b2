/*
 * Makes a uniquely named folder for the object's lifetime; if mkdtemp fails, path_ stays empty and
 * nothing is removed.
 */
#include "job/job_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "job/job_progress.h"

JobFolder::JobFolder() {
    std::string pattern = jobFolderPrefix() + "XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
}

JobFolder::~JobFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}
