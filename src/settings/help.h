#pragma once

#include <array>
#include <string_view>

#include "platform/console.h"

// The fixed help screen, one entry per line, without line ends.
extern const std::array<std::string_view, 50> helpLines;

void showHelp(Console& console);
