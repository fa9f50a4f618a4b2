// Sorts the command line: options this program interprets go into the settings, input files
// into the file list, and every other option, as typed, to the translator.
#pragma once

#include <string>
#include <vector>

#include "settings/commandline.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "settings/status.h"

struct OptionsOutcome {
    SettingsStatus status = SettingsStatus::ok;
    bool filesDropped = false;  // input files past the last slot were reported and left out
};

// arguments: the command line without the program path. Empty arguments are skipped.
// fullPathsBeginWithSlash: whether an argument beginning with '/' may be a file (isOption).
OptionsOutcome parseOptions(const std::vector<std::string>& arguments, TCommandline& settings,
                            std::vector<std::string>& passThrough, Console& console,
                            bool fullPathsBeginWithSlash = platform::fullPathsBeginWithSlash);

// An argument is an option when it begins with '/', '@' or '-'. Where full paths begin with
// '/', one that begins with '/' is a file instead when it is none of our own options and holds
// a second '/' with no ':' before it: /srv/letter.txt is a file, while /TAB:/usr/x.ctb, /DS
// and /CPL:32 stay options for the translator.
bool isOption(const std::string& argument,
              bool fullPathsBeginWithSlash = platform::fullPathsBeginWithSlash);

// True when the command line asks for the help screen (/H), whatever else it holds: help is
// shown even when a setting cannot be read.
bool asksForHelp(const std::vector<std::string>& arguments);
