// The one command line a Windows child receives. Kept free of Windows headers so it is
// tested and fuzzed on every platform.
#pragma once

#include <string>
#include <vector>

// An argument as the C runtime's parser gives it back unchanged: as it is when it is
// non-empty and has no blank, tab or double quote; otherwise in quotes, with backslashes
// before a quote or the closing quote doubled and each quote escaped.
std::string quoteWindowsArgument(const std::string& argument);

// programPath (in quotes only if it holds a blank or tab), then each argument after one blank.
std::string windowsCommandLine(const std::string& programPath,
                               const std::vector<std::string>& arguments);
