// The system's state kept in the application's own state file (state_file.h): loaded into the
// system before it runs, saved whole whenever PAPPL says something changed and whenever the
// queue accepts a job or sees one end, and saved again every few seconds after a save failed
// (a full disk), the last state saved staying as it was meanwhile.
#pragma once

#include <pappl/pappl.h>

#include <string>

// Loads the state at path into the system and saves there from now on. A state that cannot be
// read is kept aside as <path>.unreadable-<time> and the system starts without it. The drivers
// must be known first: the printers are made as the state is read. A job that was printing
// when the application ended is ended with the copy it got to (job_progress.h); one that had
// sent nothing waits again, in its turn. A printer an administrator paused stays paused.
void keepStateIn(pappl_system_t* system, const std::string& path);

// Saves the state now, from a thread that holds none of PAPPL's locks; false (and logged)
// when it could not.
bool saveStateNow(pappl_system_t* system);
