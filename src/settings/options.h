// Sorts the command line: options this program interprets go into the settings, input files
// into the file list, and every other option, as typed, to the translator.
#pragma once

#include <string>
#include <vector>

#include "settings/commandline.h"
#include "platform/console.h"
#include "settings/status.h"

struct OptionsOutcome {
    SettingsStatus status = SettingsStatus::ok;
    bool filesDropped = false;  // input files past the last slot were reported and left out
};

// arguments: the command line without the program path. Empty arguments are skipped.
OptionsOutcome parseOptions(const std::vector<std::string>& arguments, TCommandline& settings,
                            std::vector<std::string>& passThrough, Console& console);

// An argument is an option when it begins with '/', '@' or '-'.
bool isOption(const std::string& argument);

// True when the command line asks for the help screen (/H), whatever else it holds: help is
// shown even when a setting cannot be read.
bool asksForHelp(const std::vector<std::string>& arguments);
