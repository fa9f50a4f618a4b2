// Jobs whose pages arrive as raster, PWG and Apple raster that clients stream: PAPPL hands
// each page to the driver's raster callbacks a line at a time; the pages are kept on disk, then
// read as text by the recognition and embossed as text is.
#pragma once

#include <pappl/pappl.h>

#include "job/raster_pages.h"

struct Application;

// The raster pages clients are asked for: 8-bit grey at the resolution the recognition reads
// best.
void offerRasterPages(pappl_pr_driver_data_t& data);

// A raster job from its start to its end, as PAPPL's raster callbacks tell of it: its pages are
// kept as the job's data. Each says whether the job goes on; a failure has said why.
bool startRasterJob(Application& application, pappl_job_t* job);
bool startRasterPage(pappl_job_t* job, const RasterHeader& header);
bool writeRasterLine(pappl_job_t* job, unsigned y, const unsigned char* line);
bool endRasterPage(pappl_job_t* job);
// PAPPL ends every job it started, also one that it gave up itself.
bool endRasterJob(pappl_job_t* job, pappl_device_t* device);
