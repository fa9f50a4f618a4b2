// Small text rules shared by the configuration reader and the option parser.
#pragma once

#include <string>
#include <string_view>

// Removes every character with a code of 32 or less from both ends.
std::string_view trimmed(std::string_view text);

std::string lowercased(std::string_view text);
