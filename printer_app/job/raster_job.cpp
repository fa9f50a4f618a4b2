#include "job/raster_job.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "application/application.h"
#include "job/job_folder.h"
#include "job/job_progress.h"
#include "job/print_job.h"
#include "job/raster_pages.h"
#include "recognition/recognition_limits.h"

namespace {

// One job's pages, from its start to its end: PAPPL keeps it as the job's data.
class RasterJob {
public:
    explicit RasterJob(Application& owner) : application(owner) {}
    RasterJob(const RasterJob&) = delete;
    RasterJob& operator=(const RasterJob&) = delete;

    bool made() const { return folder_.made(); }
    RasterPages& pages() { return pages_; }
    Application& application;
    // A page has failed and the job with it; its message is said.
    bool failed = false;

private:
    JobFolder folder_;  // for its pages
    RasterPages pages_{folder_.path()};
};

RasterJob* rasterJob(pappl_job_t* job) { return static_cast<RasterJob*>(papplJobGetData(job)); }

bool fails(pappl_job_t* job, RasterJob& raster, const std::string& message) {
    raster.failed = true;
    return failJob(raster.application, job, message);
}

}  // namespace

bool startRasterJob(Application& application, pappl_job_t* job) {
    auto raster = std::make_unique<RasterJob>(application);
    if (!raster->made()) {
        return failJob(application, job, "Cannot make a folder for the job's pages");
    }
    papplJobSetData(job, raster.release());
    return true;
}

bool startRasterPage(pappl_job_t* job, const RasterHeader& header) {
    RasterJob* raster = rasterJob(job);
    if (!raster) return false;
    if (std::optional<std::string> problem = raster->pages().startPage(header)) {
        return fails(job, *raster, *problem);
    }
    return true;
}

bool writeRasterLine(pappl_job_t* job, unsigned y, const unsigned char* line) {
    RasterJob* raster = rasterJob(job);
    if (!raster) return false;
    raster->pages().writeLine(y, line);
    return true;
}

bool endRasterPage(pappl_job_t* job) {
    RasterJob* raster = rasterJob(job);
    if (!raster) return false;
    if (std::optional<std::string> problem = raster->pages().endPage()) {
        return fails(job, *raster, *problem);
    }
    return true;
}

// PAPPL ends every job it started, also one that it gave up itself (raster data it could not
// read), so that the pages are removed whatever happened.
bool endRasterJob(pappl_job_t* job, pappl_device_t* device) {
    std::unique_ptr<RasterJob> raster(rasterJob(job));
    papplJobSetData(job, nullptr);
    if (!raster || raster->failed) return false;
    const std::vector<std::string>& pages = raster->pages().files();
    // PAPPL gave up a page itself (PAPPL 1.3 counts that job as cancelled too).
    if (papplJobGetState(job) == IPP_JSTATE_ABORTED) {
        return failJob(raster->application, job,
                       unreadableRaster(static_cast<unsigned>(pages.size()) + 1));
    }
    if (papplJobIsCanceled(job)) return true;
    if (pages.empty()) return failJob(raster->application, job, "The job has no pages");
    return printPictureJob(raster->application, job, device, pages);
}

void offerRasterPages(pappl_pr_driver_data_t& data) {    // PAPPL hands a client's 1-bit page on as it came but under a header of 8 bits, so a page
    // could not tell its own format: clients are offered 8-bit grey alone.
    data.raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8;
    data.num_resolution = 1;
    data.x_resolution[0] = data.y_resolution[0] = static_cast<int>(recognitionDpi);
    data.x_default = data.y_default = static_cast<int>(recognitionDpi);
}
