// Small text rules shared by the configuration reader, the option parser and the tools.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Removes every character with a code of 32 or less from both ends.
std::string_view trimmed(std::string_view text);

std::string lowercased(std::string_view text);

bool startsWith(std::string_view text, std::string_view prefix);

// Whether text holds a character below 32 or DEL (127): a line end, a tab, an escape.
bool hasControlCharacter(std::string_view text);

// The items between commas; none for an empty text.
std::vector<std::string_view> commaSeparated(std::string_view text);
