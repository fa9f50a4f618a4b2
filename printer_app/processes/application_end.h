// The application's end, by SIGTERM or SIGINT (which the `shutdown` sub-command sends) or by a
// Shutdown-All-Printers request, stops every job's processes at once instead of letting PAPPL
// wait a minute for the copies under way and then leave them running, and ends the
// application's own threads (the queue's, a save tried again) before PAPPL frees the system:
// PAPPL tells of no shutdown, and leaves its run loop as soon as no job is under way. The jobs
// still waiting stay queued for the next start, and do not keep the application waiting.
#pragma once

#include <pappl/pappl.h>

// First thing in main, before any thread: SIGTERM and SIGINT stay blocked in every thread and
// reach the application's own watcher, which ends the application, then asks PAPPL to.
void blockStopSignals();

// Starts the watcher of the signals, and one of the run loop for a Shutdown-All-Printers
// request from the domain socket.
void stopJobsWhenTheApplicationEnds(pappl_system_t* system);

// A Shutdown-All-Printers request: the application ends as a SIGTERM ends it.
void endOnRequest();

// Whether the application is ending: no job starts from then on.
bool applicationIsEnding();
