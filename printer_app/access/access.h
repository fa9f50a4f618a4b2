// Who may do what: the answer of PAPPL's auth callback (pappl/system). PAPPL itself lets the
// domain socket do everything and refuses another computer's unencrypted requests that need a
// check (426, so that the client upgrades to TLS) before asking this. Here:
// - the machine itself (loopback or the domain socket) administers without a login; another
//   computer only with the administrator password (a session of the login page, or HTTP Basic
//   over IPP), never without one; for the web pages and IPP alike;
// - printing, the jobs' and printers' attributes and the pages stay open to everyone, unless an
//   administrator gives a printer a print group, which keeps its printing to administrators;
// - a job is cancelled, held, released or added to only by its owner or an administrator.
#pragma once

#include <pappl/pappl.h>

class AdminLogin;

http_status_t authorize(AdminLogin& login, pappl_client_t* client);

// The machine itself, or the administrator logged in from another computer: PAPPL's rule for
// administrators, as authorize gives it.
bool isAdministrator(AdminLogin& login, pappl_client_t* client);

// The user a request names, a job's owner when it is the job's: the one who logged in, else
// the IPP request's requesting-user-name; nothing when neither is there.
const char* requestingUser(pappl_client_t* client);
