// The argument lists of the two sibling programs. Entry 0 is the program's own path.
#pragma once

#include <string>
#include <vector>

#include "children/copy_policy.h"
#include "settings/commandline.h"

// The translator's arguments for one input file: its own path, the file, the options handed
// on, and the fixed tail that makes it write one copy, unattended, into outputFile.
std::vector<std::string> buildTranslatorArgs(const std::string& translatorPath,
                                             const std::string& inputFile,
                                             const std::vector<std::string>& passThrough,
                                             const std::string& outputFile);

// The port sender's eleven arguments for sending one copy of fileToSend.
std::vector<std::string> buildSenderArgs(const std::string& senderPath,
                                         const std::string& fileToSend,
                                         const TCommandline& settings, const CopyPlan& copy);
