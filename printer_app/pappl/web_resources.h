// The application's own web pages, served in place of PAPPL's: what the embosser is doing, its
// jobs, its settings, and adding one. Viewing is open to all; a change is made only by a client
// PAPPL authorizes for administration (or, to cancel a job, by its owner), as over IPP.
#pragma once

#include <pappl/pappl.h>

struct Application;

void addWebPages(pappl_system_t* system, Application& application);
