// Where the application keeps its files, all of them in its configuration folder: the state,
// the server's lock and the administrator's password beside it, and the jobs' spool folder
// unless `-o spool-directory` names another.
#pragma once

#include <string>

// $XDG_CONFIG_HOME, else ~/.config (made when it is missing); empty when neither is set.
std::string configurationFolder();

// <configuration>/<appName>.state, else in PAPPL's temporary folder.
std::string stateFilePath(const std::string& appName);

// Beside the state: the lock a server holds for its whole life, holding its process id, and the
// administrator's password.
std::string serverLockPath(const std::string& appName);
std::string adminPasswordPath(const std::string& appName);

// <configuration>/<appName>.d, as in other printer applications; empty without a configuration
// folder (PAPPL's temporary folder is then the spool).
std::string defaultSpoolFolder(const std::string& appName);
