// A job that PAPPL ends aborted by itself, before any callback of the application has run (a
// raster stream whose first page header its reader refuses), would say no more than "Job
// aborted.": it is given a message that names what was wrong.
#pragma once

#include <pappl/pappl.h>

// From PAPPL's event callback, for every event. PAPPL tells of a job's end (holding the job's
// lock, so nothing is asked of the job then) and, in the same thread, of its printer's state
// once the job's lock is let go: the message is set there, before PAPPL answers the client.
void nameUnexplainedAbort(pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event);
