// Text to Braille ASCII with liblouis, one line at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// True when liblouis finds and compiles the table list.
bool brailleTableLoads(const std::string& table);

// One line of UTF-8 text (a byte that is not valid UTF-8 is read as Latin-1) as Braille ASCII
// cells; nothing when liblouis fails on it. Tabs count as blanks, other control characters
// are dropped.
std::optional<std::string> translateLine(const std::string& table, std::string_view line);
