// Jobs whose pages arrive as raster, PWG and Apple raster that clients stream: PAPPL hands
// each page to the driver's raster callbacks a line at a time; the pages are kept on disk, then
// read as text by the recognition and embossed as text is.
#pragma once

#include <pappl/pappl.h>

// Sets the driver's raster callbacks, and the raster pages clients are asked for: 8-bit grey
// at the resolution the recognition reads best.
void useRasterJobs(pappl_pr_driver_data_t& data);
