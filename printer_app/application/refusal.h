// What every refusal of a change says last, on the pages and on the command line.
#pragma once

#include <string>

inline constexpr char nothingChanged[] = "Nothing was changed.";

// why, then that nothing was changed.
inline std::string refusal(const std::string& why) { return why + " " + nothingChanged; }
