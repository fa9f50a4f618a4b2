// Reads the configuration format shared with the translator: key=value lines, of which only
// the keys that concern the printing are taken.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/commandline.h"
#include "platform/console.h"
#include "settings/status.h"

// Receives each key=value line of a configuration file: the key trimmed and lowercased, the
// value trimmed, and the line number counted from 1. Returning anything but ok stops the
// reading with that status.
using ConfigEntryHandler =
    std::function<SettingsStatus(std::string_view key, std::string_view value, int lineNumber)>;

// Splits a configuration file, opened in binary mode, into its entries: CRs are dropped, Ctrl-Z
// ends the file, a NUL ends its line, ';' starts a comment, and lines without '=' are skipped.
// A line longer than 255 characters or a read error gives up with the "fishy" message and
// unreadable.
SettingsStatus forEachConfigEntry(std::FILE* in, const ConfigEntryHandler& handle,
                                  Console& console);

// What the reader would say is wrong with value for key ("Invalid number", ...), as it says it
// when reading a file; nothing when it would take the value.
std::optional<std::string_view> configValueProblem(std::string_view key, std::string_view value);

SettingsStatus readConfigFile(const std::string& name, TCommandline& settings, Console& console);

// The same, on a file already opened in binary mode; fileName only names it in messages.
SettingsStatus readConfigStream(std::FILE* in, std::string_view fileName, TCommandline& settings,
                                Console& console);

// The configuration files of a run, in the order they are read: tactform.ini from the current
// directory, then every @name of the command line in order, so a later file overrides an
// earlier one. arguments is the command line without the program path.
std::vector<std::string> configurationFiles(const std::vector<std::string>& arguments);

// Reads every configuration file of the run into settings. A file that cannot be opened or
// read is reported and the reading goes on; an invalid number stops it with invalidNumber.
SettingsStatus readConfiguration(const std::vector<std::string>& arguments,
                                 TCommandline& settings, Console& console);

// What a `pause` value means: on when empty or any number but 0 ("00" and "0x0" too);
// nothing when it is no number.
std::optional<bool> pauseValue(std::string_view value);

// With pause off no pause command goes to the embosser, whatever the files named.
void applyPauseSwitch(TCommandline& settings);

// Pause is on while no pause command is set: the copies then follow each other with no pause.
bool pausesWithoutCommand(const TCommandline& settings);

// The items of a comma-separated reset sequence, each as written: the value is trimmed, then
// one trailing and then one leading comma are ignored.
std::vector<std::string_view> resetItems(std::string_view value);

int32_t countResetItems(std::string_view value);
