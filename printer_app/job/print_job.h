// Prints one job's document through tactwrap: the callbacks PAPPL runs for each format.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

// text/plain, the driver's own format.
bool printTextJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

// Every other format; data is the address of its documentFormats entry.
bool printOtherJob(pappl_job_t* job, pappl_device_t* device, void* data);

// A job whose pages arrived as raster, kept at pages (raster_job.h): their text, read in a
// process of its own, printed as text.
bool printPictureJob(pappl_job_t* job, pappl_device_t* device,
                     const std::vector<std::string>& pages);

// A job that fails before it prints: its message, the log and the printer's state say why.
// Always false, the job's end.
bool failJob(pappl_job_t* job, const std::string& message);
