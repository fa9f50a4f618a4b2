// The application's printers and jobs on disk, in the file where PAPPL's main loop keeps them
// (so that existing installs keep their printers), written so that nothing is ever half
// saved: PAPPL's own save truncates the file and writes it again, ignoring write errors, so a
// full disk or a crash during a save left an empty state and no printers.
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>

// Where PAPPL 1.3's main loop keeps the state of the application named appName.
std::string stateFilePath(const std::string& appName);

// Loads the state at path and saves there from now on. A state that cannot be read whole is
// kept aside as <path>.unreadable-<time>, and what can be read of it is loaded; a job that
// was printing when the application ended is ended with the copy it got to (job_progress.h).
// The drivers must be known first: the printers are made as they are read.
void useStateFile(pappl_system_t* system, const std::string& path);

// Saves the state now, from a thread that holds none of PAPPL's locks; false (and logged)
// when it could not, the last state saved staying as it was.
bool saveStateNow(pappl_system_t* system);

// Why PAPPL would not read all of a state file's text: nothing when it would.
std::optional<std::string> whyUnreadable(const std::string& text);
