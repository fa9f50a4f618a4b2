// Prints one job's document through tactwrap: the callbacks PAPPL runs for each format.
#pragma once

#include <pappl/pappl.h>

#include <string>
#include <vector>

#include "job/tactwrap_runs.h"

struct Application;

// A job whose document is of that kind, as PAPPL's print callbacks give it.
bool printJob(Application& application, pappl_job_t* job, pappl_device_t* device,
              DocumentKind kind);

// A job whose pages arrived as raster, kept at pages (raster_job.h): their text, read in a
// process of its own, printed as text.
bool printPictureJob(Application& application, pappl_job_t* job, pappl_device_t* device,
                     const std::vector<std::string>& pages);

// A job that fails before it prints: its message, the log and the printer's state say why.
// Always false, the job's end.
bool failJob(Application& application, pappl_job_t* job, const std::string& message);
