#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs the program file at path with args (args[0] is path), sharing the console, and waits
// for it. Returns its exit status as a signed number, or -1 when it could not be started or
// did not end normally.
int32_t runChild(const std::string& path, const std::vector<std::string>& args);
