/*
 * Derives each path from one configuration folder and the application's name. The lock and the
 * password extend the state file's path, so they follow it into the temporary folder too.
 */
#include "state/folders.h"

#include <pappl/pappl.h>
#include <sys/stat.h>

#include <cstdlib>

std::string configurationFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Set but empty counts as unset, for HOME as well.
    if (config && *config) return config;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    const std::string folder = std::string(home) + "/.config";
    // Leaves a folder that already exists, and its mode, unchanged.
    mkdir(folder.c_str(), 0700);
    return folder;
}

std::string stateFilePath(const std::string& appName) {
    const std::string folder = configurationFolder();
    return (folder.empty() ? std::string(papplGetTempDir()) : folder) + "/" + appName + ".state";
}

std::string serverLockPath(const std::string& appName) {
    return stateFilePath(appName) + ".lock";
}

std::string adminPasswordPath(const std::string& appName) {
    return stateFilePath(appName) + ".password";
}

std::string defaultSpoolFolder(const std::string& appName) {
    const std::string folder = configurationFolder();
    return folder.empty() ? "" : folder + "/" + appName + ".d";
}
