// The server: the PAPPL system with the embosser's driver, its filters, the application's own
// state, queue, access rules and web pages, and the lock that makes it the only server of its
// user.
#pragma once

#include <pappl/pappl.h>

#include <string>

extern const char appName[];

// PAPPL's system callback, for `server`. It refuses a second server of the same user.
pappl_system_t* makeSystem(int numOptions, cups_option_t* options, void* data);

// PAPPL's system callback for `drivers`, which lists the drivers it is given: a bare system
// that takes no lock, reads no state and writes nothing, so that it runs beside the server.
pappl_system_t* makeDriverListSystem(int numOptions, cups_option_t* options, void* data);

