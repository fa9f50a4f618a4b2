// The application's end, by `shutdown` (the Shutdown-All-Printers request) or by SIGTERM or
// SIGINT, stops every job's processes at once instead of letting PAPPL wait a minute for the
// copies under way and then leave them running.
#pragma once

#include <pappl/pappl.h>

// Watches the system from its run loop once a second.
void stopJobsWhenTheApplicationEnds(pappl_system_t* system);

// Whether the application is ending: no job starts from then on, so that the jobs still
// waiting stay queued for the next start.
bool applicationIsEnding(pappl_system_t* system);
