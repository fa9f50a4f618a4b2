// The printer application's queue, in the place of PAPPL 1.3's: a job is on disk before its
// client hears it was accepted, jobs print in the order they were accepted on each line
// (PAPPL starts a printer's newest job first), and a job starts once (PAPPL may start the same
// job twice, as its check for a job under way and the job's start are not one step).
#pragma once

#include <pappl/pappl.h>

// After the state is loaded: numbers the jobs a former run left waiting in the order they were
// accepted, and has them start by themselves once the system runs.
void queueLoadedJobs(pappl_system_t* system);
