// Reads the configuration format shared with the translator: key=value lines, of which only
// the keys that concern the printing are taken.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/commandline.h"
#include "driver/console.h"
#include "settings/status.h"

SettingsStatus readConfigFile(const std::string& name, TCommandline& settings, Console& console);

// The same, on a file already opened in binary mode; fileName only names it in messages.
SettingsStatus readConfigStream(std::FILE* in, std::string_view fileName, TCommandline& settings,
                                Console& console);

// Number of items in a comma-separated reset sequence: one trailing and then one leading
// comma are ignored.
int32_t countResetItems(std::string_view value);
