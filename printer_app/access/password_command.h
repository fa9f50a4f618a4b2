// The `password` sub-command: sets the administrator's password for the server (the file that
// admin_password.h keeps) from standard input.
#pragma once

#include "access/admin_password.h"

// Reads one line (on a terminal, asked twice without echo) and sets it as the password in file;
// the exit status.
int setAdminPasswordFromInput(const char* appName, AdminPasswordFile& file);
