// Small text rules shared by the configuration reader and the option parser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Removes every character with a code of 32 or less from both ends.
std::string_view trimmed(std::string_view text);

std::string lowercased(std::string_view text);

// The items between commas; none for an empty text.
std::vector<std::string_view> commaSeparated(std::string_view text);
