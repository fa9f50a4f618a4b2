#pragma once

#include <string>
#include <vector>

// The translator's arguments for one input file: its own path, the file, the options handed
// on, and the fixed tail that makes it write one copy, unattended, into outputFile.
std::vector<std::string> buildTranslatorArgs(const std::string& translatorPath,
                                             const std::string& inputFile,
                                             const std::vector<std::string>& passThrough,
                                             const std::string& outputFile);
