// Prints one job's document through tactwrap: the callbacks PAPPL runs for each format.
#pragma once

#include <pappl/pappl.h>

// text/plain, the driver's own format.
bool printTextJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

// Every other format; data is the address of its documentFormats entry.
bool printOtherJob(pappl_job_t* job, pappl_device_t* device, void* data);
