// Reads the configuration format shared with the translator: key=value lines, of which only
// the keys that concern the printing are taken.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "driver/commandline.h"
#include "driver/console.h"
#include "settings/status.h"

SettingsStatus readConfigFile(const std::string& name, TCommandline& settings, Console& console);

// The same, on an already opened byte stream; fileName only names it in messages.
SettingsStatus readConfigStream(std::istream& in, std::string_view fileName,
                                TCommandline& settings, Console& console);

// Number of items in a comma-separated reset sequence: one trailing and then one leading
// comma are ignored.
int32_t countResetItems(std::string_view value);
