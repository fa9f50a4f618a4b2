// The line tactwrap prints as each copy starts ("* Copy 2 of 3..."), and its reading back by
// the printer application, which tells its clients how far a job has come: one home for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The line for copy number (from 1) of copies, without its line end.
std::string copyLine(int32_t number, int32_t copies);

// "Copy 2 of 3" from the line "* Copy 2 of 3..."; nothing for other lines.
std::optional<std::string> copyProgress(std::string_view line);
